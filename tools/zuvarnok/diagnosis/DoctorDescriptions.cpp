// SPDX-License-Identifier: MIT
// The doctor's check of the system configuration service's description
// files: listed, read and parsed by the service's own code, so a file the
// service skips is named with the line and the message it traces for it;
// then what the library makes of the devices: one whose product no
// registration names is dropped without a word, and two with one name
// cannot both be found by name.
#include <algorithm>
#include <cstring>
#include <map>
#include <string>

#include "diagnosis/Doctor.h"
#include "diagnosis/RegistrationFiles.h"
#include "diagnosis/RootLayout.h"
#include "platform/UnreadablePlace.h"
#include "zuvarnok/internal/Diagnosis.h"

namespace zucli {

namespace {

struct ListedDevice {
  std::string file;
  uint32_t product = 0;
  std::string name;
};

void checkListedDevices(const std::vector<ListedDevice>& devices, Findings& findings) {
  const std::vector<RegistrationFile> files = readRegistrationFiles();
  for (const RegistrationFile& file : files) {
    if (!file.readable || file.failure) return;  // every session fails anyway; said above
  }
  const std::vector<uint32_t> registered = productsOfFoundDevices(files);
  std::map<std::string, std::string> firstWithName;
  for (const ListedDevice& device : devices) {
    if (std::find(registered.begin(), registered.end(), device.product) == registered.end()) {
      findings.warning(device.file,
                       "no registration names product " + hexNumber(device.product) + ", so no session lists " +
                           (device.name.empty() ? std::string("this device") : "'" + device.name + "'"),
                       "add the product to a driver's registration file (Samplex or SystemAPI devices), "
                       "or correct product_id");
    }
    if (device.name.empty()) continue;
    const auto [at, added] = firstWithName.emplace(device.name, device.file);
    if (!added) {
      findings.warning(device.file, "the device name '" + device.name + "' is also that of " + at->second +
                                        ", so 'zuvarnok resource' and the VISA resource name find only one",
                       "give each device its own alias or name");
    }
  }
}

}  // namespace

std::vector<NamedDevice> checkDescriptionFiles(Findings& findings) {
  // A directory on the way, or the description directory itself, that is
  // there but cannot be listed throws zufile::UnreadablePlace, as in the
  // service; only a missing one means no simulated devices.
  const auto directory = zuvarnok::diagnosis::checkDescriptionFiles(rootDirectory());
  if (!directory) {
    findings.note(deviceDescriptionDirectory(), "no description directory, so no simulated devices");
    return {};
  }
  size_t good = 0;
  std::vector<ListedDevice> listed;
  for (const zuvarnok::diagnosis::DescriptionFileCheck& file : directory->files) {
    if (!file.regular) {
      findings.error(file.path,
                     file.gone != 0 ? std::string(std::strerror(file.gone)) + ", so the service skips it"
                                    : "not a regular file, so the service skips it",
                     "remove it");
      continue;
    }
    if (const auto& fault = file.fault) {
      if (fault->error != 0) throw zufile::UnreadablePlace(file.path, fault->error);
      findings.error(Place(file.path, static_cast<unsigned>(fault->line)),
                     fault->message + ", so the service skips this device",
                     fault->unread ? "make it a readable regular file"
                                   : "correct the file (see docs/simulated-devices.md for the keys)");
      continue;
    }
    ++good;
    if (file.product) listed.push_back({file.path, *file.product, file.name});
  }
  findings.ok(directory->path, std::to_string(good) + (good == 1 ? " usable description file" : " usable description files"));
  checkListedDevices(listed, findings);
  std::vector<NamedDevice> named;
  for (const ListedDevice& device : listed)
    if (!device.name.empty()) named.push_back({device.file, device.name});
  return named;
}

}  // namespace zucli
