// SPDX-License-Identifier: MIT
#include "hardware/HardwareAddresses.h"

#include "HardwareGuids.h"
#include "HardwareScan.h"
#include "HardwareSettings.h"
#include "PciAddress.h"
#include "ValueParsing.h"
#include "diagnosis/RootLayout.h"

namespace zucli {

namespace {

// The GUID of a device whose location does not tell its address.
std::optional<ZuSysGuid> unplacedGuid(const DeviceValues& device) {
  const ViInt32 bus = device.bus.value_or(0);
  const bool located = bus != 0 || device.socket.value_or(0) != 0 || device.function.value_or(0) != 0;
  if (located && bus >= 0 && bus < 256) return std::nullopt;
  const auto guid = zusys::parseGuid(device.guid);
  if (!guid || *guid == ZuSysGuid{}) return std::nullopt;
  return guid;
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

void findHardwareAddresses(std::vector<DeviceValues>& devices) {
  bool wanted = false;
  for (const DeviceValues& device : devices) wanted = wanted || unplacedGuid(device).has_value();
  if (!wanted) return;
  const auto config = zusys::loadHardwareConfig(rootDirectory());
  if (!config) return;
  const zusys::HardwareInventory inventory = zusys::scanEveryDevice();
  for (DeviceValues& device : devices) {
    if (const auto guid = unplacedGuid(device)) device.hardwareAddress = addressOf(*guid, inventory, *config);
  }
}

}  // namespace zucli
