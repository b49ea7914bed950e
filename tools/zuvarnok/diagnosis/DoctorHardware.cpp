// The doctor's check of the hardware expert's settings files, by the
// service's own table of them: found as the service finds them, read and
// parsed by the same code, so a fault is named with the line and the
// message the service traces for it.
#include <string>

#include "SettingsFiles.h"
#include "diagnosis/Doctor.h"
#include "diagnosis/RootLayout.h"

namespace zucli {

void checkHardwareSettings(Findings& findings) {
  for (const zusys::SettingsFileCheck& file : zusys::checkHardwareSettings(rootDirectory())) {
    const std::string path = file.path.string();
    const std::string consequence(file.consequence);
    if (!file.present) {
      findings.note(path, "no such file, so " + consequence,
                    file.name == zusys::kHardwareFile
                        ? "to list PCI and USB devices, name their vendors here (see docs/real-hardware.md)"
                        : "");
    } else if (!file.fault) {
      findings.ok(path, "hardware settings file");
    } else if (file.fault->unread) {
      findings.error(path, file.fault->problem.message + ", so " + consequence,
                     "make it a readable regular file");
    } else {
      findings.error(Place(path, static_cast<unsigned>(file.fault->problem.line)),
                     file.fault->problem.message + ", so " + consequence,
                     "correct the line (see docs/real-hardware.md for the format)");
    }
  }
}

}  // namespace zucli
