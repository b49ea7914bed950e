// SPDX-License-Identifier: MIT
#include "hardware/HardwareList.h"

#include <algorithm>

#include "diagnosis/RegistrationFiles.h"
#include "diagnosis/RootLayout.h"

namespace zucli {

namespace {

// The registrations and drivers whose products a session lists found
// devices under (SystemAPI or Samplex) hold the number.
void nameRegistrations(const std::vector<RegistrationFile>& files, HardwareEntry& entry) {
  // Without a product number there is nothing to match, and both lists stay empty.
  if (!entry.productId) return;
  const auto add = [](std::vector<std::string>& list, const std::string& name) {
    // Several products or files can lead to the same name; it is kept once, in the order first
    // found.
    if (std::find(list.begin(), list.end(), name) == list.end()) list.push_back(name);
  };
  for (const RegistrationFile& file : files) {
    for (const RegisteredDriver& driver : file.drivers) {
      for (const RegisteredProduct& product : driver.products) {
        if (!namesFoundDevices(product) || product.productNumber != *entry.productId) continue;
        add(entry.registrations, file.name);
        // The registration is named even when its driver has no name to give. Of several names the
        // first is used, as registeredDrivers does.
        if (!driver.namesToMatch.empty()) add(entry.drivers, driver.namesToMatch.front());
      }
    }
  }
}

}  // namespace

HardwareListing listHardware(bool everyVendor) {
  zuvarnok::diagnosis::HardwareDevices scanned = zuvarnok::diagnosis::scanHardware(rootDirectory(), everyVendor);
  // Read once, before the loop, and searched again for each device.
  const std::vector<RegistrationFile> files = readRegistrationFiles();
  HardwareListing listing;
  listing.vendorsConfigured = scanned.vendorsConfigured;
  for (zuvarnok::diagnosis::HardwareDevice& device : scanned.devices) {
    HardwareEntry& entry = listing.entries.emplace_back();
    // Assigns the scanned part only; the entry's own registrations and drivers are still empty and
    // are filled by the next call, which needs the productId moved in here.
    static_cast<zuvarnok::diagnosis::HardwareDevice&>(entry) = std::move(device);
    nameRegistrations(files, entry);
  }
  return listing;
}

}  // namespace zucli
