// SPDX-License-Identifier: MIT
#pragma once
// The PCI functions and USB devices of this machine as the system
// configuration service reads them (its own reading code), each with the
// product number the hardware expert gives it and the registrations and
// drivers that name that product.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zucli {

struct HardwareEntry {
  bool usb = false;
  std::string address;  // PCI "0000:03:00.0", USB port "1-1.2"
  uint16_t vendor = 0, device = 0;  // USB: idVendor, idProduct
  std::optional<uint16_t> subsystemVendor, subsystemDevice;  // PCI only
  uint32_t classCode = 0;  // PCI: class and subclass (0x0604); USB: bDeviceClass
  std::optional<std::string> model;
  bool listed = false;  // the hardware expert offers it: a configured vendor's, not a bridge
  std::optional<uint32_t> productId;  // nothing for a bridge, which is never a device
  std::vector<std::string> registrations, drivers;  // of the SystemAPI or Samplex products with that number
};

struct HardwareListing {
  std::vector<HardwareEntry> entries;  // PCI by address, then USB by port in natural order
  bool vendorsConfigured = false;      // hardware.ini names a vendor
};

// The configured vendors' devices (hardware.ini of the root), or every
// vendor's.
HardwareListing listHardware(bool everyVendor);

}  // namespace zucli
