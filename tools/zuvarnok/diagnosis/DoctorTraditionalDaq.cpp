// SPDX-License-Identifier: MIT
// The doctor's check of the traditional data-acquisition description
// (system/zuicfq32/devices.ini): read and parsed by the configuration query
// library's own code, so a fault is named with the line and the message the
// library prints; then each selected device for the keys the library reads
// of it (without one every session of a driver with traditional DAQ
// devices fails with -50300) and for a product that some registration names.
#include <algorithm>

#include "diagnosis/Doctor.h"
#include "diagnosis/RegistrationFiles.h"
#include "platform/UnreadablePlace.h"
#include "zuvarnok/internal/Diagnosis.h"

namespace zucli {

namespace {

constexpr const char* kKeys = "see docs/simulated-devices.md for the keys";

// The first key the factory reads of a selected device that is left out.
const char* missingKey(const zuvarnok::diagnosis::DaqDevice& device) {
  if (!device.productType.present && device.productType.failCode == 0) return "product_type";
  if (!device.model.present && device.model.failCode == 0) return "model";
  return nullptr;
}

}  // namespace

void checkTraditionalDaqDevices(Findings& findings) {
  const zuvarnok::diagnosis::DaqDescription description = zuvarnok::diagnosis::readDaqDescription();
  const std::string& path = description.path;
  if (!description.exists) {
    findings.note(path, "no file, so no traditional data-acquisition devices");
    return;
  }
  // There but unreadable: every installed session fails naming it.
  if (description.placeFault) throw zufile::UnreadablePlace(path, description.error);
  if (description.error != 0) {
    findings.error(path, "cannot be read (" + description.problem + "), so no traditional DAQ device is listed",
                   "make it a readable regular file");
    return;
  }
  if (const auto& fault = description.fault) {
    findings.error(Place(path, static_cast<unsigned>(fault->line)),
                   fault->message + ", so no traditional DAQ device is listed", std::string("correct the line; ") + kKeys);
    return;
  }
  const std::vector<RegistrationFile> files = readRegistrationFiles();
  const std::vector<uint32_t> registered = registeredProducts(files, {"TraditionalDAQ"});
  if (registered.empty()) {
    findings.ok(path, "traditional DAQ description file, read by no session (no registration lists "
                      "traditional DAQ devices)");
    return;
  }
  size_t selected = 0;
  for (const zuvarnok::diagnosis::DaqDevice& device : description.devices) {
    const Place place(path, static_cast<unsigned>(device.line));
    // Left out, selection reads as absent: the factory's read fails.
    if (!device.selected.present && device.selected.failCode == 0) {
      findings.error(place, "this device has no 'selected' key, so every session of a driver with traditional DAQ "
                            "devices fails with -50300", std::string("add 'selected = 1' (or 0 to leave it out); ") + kKeys);
      continue;
    }
    if (device.selected.present && device.selected.value == 0) continue;
    ++selected;
    if (const char* key = missingKey(device)) {
      findings.error(place, std::string("this device has no '") + key +
                                "' key, so every session of a driver with traditional DAQ devices fails with -50300",
                     std::string("add it; ") + kKeys);
      continue;
    }
    if (device.productType.present &&
        std::find(registered.begin(), registered.end(), device.productType.value) == registered.end()) {
      findings.warning(place, "no registration names product type " + hexNumber(device.productType.value) +
                                  ", so no session lists DAQ::" + std::to_string(device.deviceNumber.value),
                       "add the product type to a driver's TraditionalDAQDevices section, or correct product_type");
    }
  }
  findings.ok(path, "traditional DAQ description file, " + std::to_string(selected) +
                        (selected == 1 ? " selected device" : " selected devices"));
}

}  // namespace zucli
