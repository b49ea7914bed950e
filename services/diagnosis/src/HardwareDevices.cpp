// SPDX-License-Identifier: MIT
// The machine's PCI functions and USB devices by the service's own scan,
// named and numbered as the hardware expert does, and found again by the
// GUID the service gives each.
#include "DeviceText.h"
#include "HardwareGuids.h"
#include "HardwareScan.h"
#include "HardwareSettings.h"
#include "PciAddress.h"
#include "PciNames.h"
#include "ValueParsing.h"
#include "zuvarnok/internal/Diagnosis.h"

namespace zuvarnok::diagnosis {

namespace {

constexpr uint32_t kBridgeClass = 0x0604;

std::optional<std::string> knownText(const std::string& text) {
  if (text.empty()) return std::nullopt;
  return zusys::cleanDeviceText(text);
}

HardwareDevice pciDevice(const zusys::PciFunctionData& function, const zusys::HardwareConfig& config) {
  HardwareDevice entry;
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

HardwareDevice usbDevice(const zusys::UsbDeviceData& device, const zusys::HardwareConfig& config) {
  HardwareDevice entry;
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

std::optional<std::string> addressOf(const ZuSysGuid& guid, const zusys::HardwareInventory& inventory,
                                     const zusys::HardwareConfig& config) {
  for (const zusys::PciFunctionData& function : inventory.pci) {
    if (config.takesPci(function.ids.vendor, function.ids.subsystemVendor) &&
        zusys::pciFunctionGuid(function.address()) == guid)
      return zusys::formatPciAddress(function.address());
  }
  // In the service's order: the first of several devices with one serial
  // number has the GUID of the serial number alone, a later one that of
  // serial number and port, so the first match is the device.
  for (const zusys::UsbDeviceData& usb : inventory.usb) {
    if (config.takesUsb(usb.vendor) &&
        (zusys::usbDeviceGuid(usb, false) == guid || zusys::usbDeviceGuid(usb, true) == guid))
      return usb.port;
  }
  return std::nullopt;
}

}  // namespace

HardwareDevices scanHardware(const std::string& root, bool everyVendor) {
  // Without hardware.ini no vendor is configured, as for the service.
  const zusys::HardwareConfig config = zusys::loadHardwareConfig(root).value_or(zusys::HardwareConfig{});
  const zusys::HardwareInventory inventory = zusys::scanEveryDevice();
  HardwareDevices scanned;
  scanned.vendorsConfigured = !config.pciVendors.empty() || !config.usbVendors.empty();
  for (const zusys::PciFunctionData& function : inventory.pci) {
    if (everyVendor || config.takesPci(function.ids.vendor, function.ids.subsystemVendor))
      scanned.devices.push_back(pciDevice(function, config));
  }
  for (const zusys::UsbDeviceData& device : inventory.usb) {
    if (everyVendor || config.takesUsb(device.vendor)) scanned.devices.push_back(usbDevice(device, config));
  }
  return scanned;
}

std::vector<std::optional<std::string>> hardwareAddresses(const std::string& root,
                                                          const std::vector<std::string>& guids) {
  std::vector<std::optional<std::string>> addresses(guids.size());
  std::vector<std::optional<ZuSysGuid>> parsed;
  bool wanted = false;
  for (const std::string& text : guids) {
    auto guid = zusys::parseGuid(text);
    if (guid && *guid == ZuSysGuid{}) guid.reset();
    wanted = wanted || guid.has_value();
    parsed.push_back(guid);
  }
  if (!wanted) return addresses;
  const auto config = zusys::loadHardwareConfig(root);
  if (!config) return addresses;
  const zusys::HardwareInventory inventory = zusys::scanEveryDevice();
  for (size_t i = 0; i < parsed.size(); ++i) {
    if (parsed[i]) addresses[i] = addressOf(*parsed[i], inventory, *config);
  }
  return addresses;
}

}  // namespace zuvarnok::diagnosis
