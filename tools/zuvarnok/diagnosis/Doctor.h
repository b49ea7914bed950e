#pragma once
// doctor [DRIVER]: checks the root and the installation the way the
// library will use them, one line per finding.
#include <string>

#include "diagnosis/Findings.h"

namespace zucli {

int doctorCommand(const std::string& driver);

// The checks, each adding its findings.
void checkRegistrations(const std::string& driver, Findings& findings);
void checkServices(const std::string& driver, Findings& findings);
void checkRootFiles(Findings& findings);
void checkDescriptionFiles(Findings& findings);
void checkHardwareSettings(Findings& findings);
void checkDeviceCache(Findings& findings);

}  // namespace zucli
