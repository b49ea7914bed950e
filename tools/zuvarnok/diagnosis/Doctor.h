// SPDX-License-Identifier: MIT
#pragma once
// doctor [DRIVER]: checks the root and the installation the way the
// library and its services will use them, one line per finding. It only
// reads: nothing below the root is made or changed.
#include <functional>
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
// A device of a description file and the name the library lists it by.
struct NamedDevice {
  std::string file;
  std::string name;
};
// Returns the named devices of the usable description files.
std::vector<NamedDevice> checkDescriptionFiles(Findings& findings);
void checkTraditionalDaqDevices(Findings& findings);
// simulated: the description files' devices, whose names the hardware's must not take.
void checkHardwareSettings(const std::vector<NamedDevice>& simulated, Findings& findings);
void checkHardwareDevices(const std::vector<NamedDevice>& simulated, Findings& findings);
void checkDeviceCache(Findings& findings);
void checkDeviceNumbering(Findings& findings);

// Runs one check; a place it meets that is there but cannot be listed or
// read (zufile::UnreadablePlace) becomes an error finding naming it, and
// any other failure a finding with its status, so that no failure ends
// the doctor or hides the other checks.
void guardedCheck(Findings& findings, const std::function<void()>& check);

}  // namespace zucli
