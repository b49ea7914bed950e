// The doctor's check of the system configuration service's description
// files: listed, read and parsed by the service's own code, so a file the
// service skips is named with the line and the message it traces for it.
#include "DescriptionFiles.h"
#include "DeviceDescription.h"
#include "FileParse.h"
#include "ServicePaths.h"
#include "diagnosis/Doctor.h"
#include "diagnosis/RootLayout.h"

namespace zucli {

void checkDescriptionFiles(Findings& findings) {
  const auto directory = zusys::resolveBelow(rootDirectory(), zusys::kDevicesDirectory);
  if (!directory || !zusys::isDirectory(*directory)) {
    findings.note(deviceDescriptionDirectory(), "no description directory, so no simulated devices");
    return;
  }
  size_t good = 0;
  for (const zusys::DescriptionFile& file : zusys::listDescriptionFiles(*directory)) {
    if (!file.regular) {
      findings.error(file.path.string(), "not a regular file, so the service skips it", "remove it");
      continue;
    }
    auto parsed = zusys::parseFile<zusys::DeviceDescription>(file.path, zusys::parseDeviceDescription);
    if (const auto* fault = std::get_if<zusys::FileFault>(&parsed)) {
      findings.error(zusys::faultPlace(file.path, fault->problem),
                     fault->problem.message + ", so the service skips this device",
                     fault->unread ? "make it a readable regular file"
                                   : "correct the file (see docs/simulated-devices.md for the keys)");
    } else {
      ++good;
    }
  }
  findings.ok(directory->string(), std::to_string(good) + (good == 1 ? " usable description file" : " usable description files"));
}

}  // namespace zucli
