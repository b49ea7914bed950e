// SPDX-License-Identifier: MIT
#include "hardware/HardwareList.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "DeviceText.h"
#include "HardwareScan.h"
#include "HardwareSettings.h"
#include "PciAddress.h"
#include "PciNames.h"
#include "diagnosis/RegistrationFiles.h"
#include "diagnosis/RootLayout.h"

namespace zucli {

namespace {

constexpr uint32_t kBridgeClass = 0x0604;

std::optional<std::string> knownText(const std::string& text) {
  if (text.empty()) return std::nullopt;
  return zusys::cleanDeviceText(text);
}

// The registrations and drivers whose products a session lists found
// devices under (SystemAPI or Samplex) hold the number.
void nameRegistrations(const std::vector<RegistrationFile>& files, HardwareEntry& entry) {
  if (!entry.productId) return;
  const auto add = [](std::vector<std::string>& list, const std::string& name) {
    if (std::find(list.begin(), list.end(), name) == list.end()) list.push_back(name);
  };
  for (const RegistrationFile& file : files) {
    for (const RegisteredDriver& driver : file.drivers) {
      for (const RegisteredProduct& product : driver.products) {
        if (!namesFoundDevices(product) || product.productNumber != *entry.productId) continue;
        add(entry.registrations, file.name);
        if (!driver.namesToMatch.empty()) add(entry.drivers, driver.namesToMatch.front());
      }
    }
  }
}

HardwareEntry pciEntry(const zusys::PciFunctionData& function, const zusys::HardwareConfig& config) {
  HardwareEntry entry;
  entry.address = zusys::formatPciAddress(function.address());
  entry.vendor = function.ids.vendor;
  entry.device = function.ids.device;
  entry.subsystemVendor = function.ids.subsystemVendor;
  entry.subsystemDevice = function.ids.subsystemDevice;
  entry.classCode = function.classCode >> 8;
  // The names the service gives: the udev hardware database's, else pci.ids'.
  entry.model = knownText(function.modelFromDatabase);
  if (!entry.model) entry.model = knownText(zusys::pciDeviceName(function.ids.vendor, function.ids.device));
  const bool bridge = entry.classCode == kBridgeClass;
  entry.listed = !bridge && config.takesPci(function.ids.vendor, function.ids.subsystemVendor);
  if (!bridge) entry.productId = config.pciProductNumber(function.ids);
  return entry;
}

HardwareEntry usbEntry(const zusys::UsbDeviceData& device, const zusys::HardwareConfig& config) {
  HardwareEntry entry;
  entry.usb = true;
  entry.address = device.port;
  entry.vendor = device.vendor;
  entry.device = device.product;
  entry.classCode = device.deviceClass;
  // The device's own product string, else the udev hardware database's name.
  entry.model = knownText(device.productText);
  if (!entry.model) entry.model = knownText(device.modelFromDatabase);
  entry.listed = config.takesUsb(device.vendor);
  entry.productId = device.product;
  return entry;
}

}  // namespace

HardwareListing listHardware(bool everyVendor) {
  // Without hardware.ini no vendor is configured, as for the service.
  const zusys::HardwareConfig config = zusys::loadHardwareConfig(rootDirectory()).value_or(zusys::HardwareConfig{});
  const std::vector<RegistrationFile> files = readRegistrationFiles();
  const zusys::HardwareInventory inventory = zusys::scanEveryDevice();
  HardwareListing listing;
  listing.vendorsConfigured = !config.pciVendors.empty() || !config.usbVendors.empty();
  std::vector<HardwareEntry>& entries = listing.entries;
  for (const zusys::PciFunctionData& function : inventory.pci) {
    if (everyVendor || config.takesPci(function.ids.vendor, function.ids.subsystemVendor))
      entries.push_back(pciEntry(function, config));
  }
  for (const zusys::UsbDeviceData& device : inventory.usb) {
    if (everyVendor || config.takesUsb(device.vendor)) entries.push_back(usbEntry(device, config));
  }
  for (HardwareEntry& entry : entries) nameRegistrations(files, entry);
  return listing;
}

}  // namespace zucli
