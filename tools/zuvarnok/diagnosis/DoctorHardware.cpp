// SPDX-License-Identifier: MIT
// The doctor's check of the hardware expert's settings files, by the
// service's own table of them: found as the service finds them, read and
// parsed by the same code, so a fault is named with the line and the
// message the service traces for it.
#include <string>

#include "diagnosis/Doctor.h"
#include "diagnosis/RootLayout.h"
#include "zuvarnok/internal/Diagnosis.h"

namespace zucli {

namespace diagnosis = zuvarnok::diagnosis;

namespace {

// How the service learns that devices came or went, decided as its
// hardware monitor decides it.
void checkHardwareListening(Findings& findings) {
  const diagnosis::HardwareListening listening = diagnosis::hardwareListening();
  if (listening.hearsEvents) {
    findings.ok(listening.where, "the hardware monitor hears udev's events: a device that comes or goes makes "
                                 "open sessions not current at once");
  } else {
    findings.note(listening.where,
                  listening.why + ", so the hardware monitor looks at the configured vendors' devices each time a "
                                  "session asks whether it is current (at most once in " +
                      std::to_string(listening.checkGapMs) + " ms) and every " +
                      std::to_string(listening.fingerprintIntervalMs) +
                      " ms for waiting handlers: a device that comes or goes makes open sessions not current at the "
                      "next question");
  }
}

}  // namespace

void checkHardwareSettings(const std::vector<NamedDevice>& simulated, Findings& findings) {
  bool faulty = false, hardwareFile = false;
  for (const diagnosis::SettingsFileCheck& file : diagnosis::checkHardwareSettings(rootDirectory())) {
    const std::string& path = file.path;
    const std::string& consequence = file.consequence;
    if (file.file == diagnosis::SettingsFile::kHardware) hardwareFile = file.present;
    if (!file.present) {
      findings.note(path, "no such file, so " + consequence,
                    file.file == diagnosis::SettingsFile::kHardware
                        ? "to list PCI and USB devices, name their vendors here (see docs/real-hardware.md)"
                        : "");
    } else if (!file.fault) {
      findings.ok(path, "hardware settings file");
    } else if (faulty = true; file.fault->unread) {
      findings.error(path, file.fault->message + ", so " + consequence,
                     "make it a readable regular file");
    } else {
      findings.error(Place(path, static_cast<unsigned>(file.fault->line)),
                     file.fault->message + ", so " + consequence,
                     "correct the line (see docs/real-hardware.md for the format)");
    }
  }
  // Without hardware.ini no hardware is listed, so how changes are heard does not matter.
  if (hardwareFile) checkHardwareListening(findings);
  // A faulty file is said above; what the expert makes of the machine would only repeat it.
  if (!faulty) checkHardwareDevices(simulated, findings);
}

}  // namespace zucli
