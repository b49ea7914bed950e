#pragma once
// doctor [DRIVER]: checks the root and the installation the way the
// library and its services will use them, one line per finding. It only
// reads: nothing below the root is made or changed.
#include <string>
#include <vector>

#include "diagnosis/Findings.h"

namespace zucli {

// Every check, in the order printed; ok lines included.
std::vector<Finding> diagnose(const std::string& driver);

// Prints the findings as lines, or (json) as a JSON list of the notes,
// warnings and errors; exit status 1 when one is a warning or an error.
int doctorCommand(const std::string& driver, bool json);

// The checks, each adding its findings.
void checkRegistrations(const std::string& driver, Findings& findings);
void checkRegistrationOverlaps(Findings& findings);
void checkServices(const std::string& driver, Findings& findings);
void checkRootFiles(Findings& findings);
void checkDescriptionFiles(Findings& findings);
void checkTraditionalDaqDevices(Findings& findings);
void checkHardwareSettings(Findings& findings);
void checkDeviceCache(Findings& findings);

}  // namespace zucli
