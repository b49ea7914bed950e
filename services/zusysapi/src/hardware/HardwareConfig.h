// SPDX-License-Identifier: MIT
// hardware.ini: which vendors' devices the hardware expert offers, and how
// a PCI device's product number is chosen.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string_view>
#include <variant>

#include "KeyValueText.h"

namespace zusys {

enum class ProductNumberRule {
  Automatic,  // the subsystem device id when the subsystem vendor is configured, else the device id
  Device,     // always the device id
  Subsystem,  // always the subsystem device id
};

struct PciIds {
  uint16_t vendor = 0;
  uint16_t device = 0;
  uint16_t subsystemVendor = 0;
  uint16_t subsystemDevice = 0;
};

struct HardwareConfig {
  std::set<uint16_t> pciVendors;
  std::set<uint16_t> usbVendors;
  std::map<uint16_t, ProductNumberRule> pciRules;  // by the device's own vendor id
  // Every vendor counts, as for the doctor's survey, without 65,536 ids in
  // each set.
  bool everyVendor = false;

  bool takesAnyPci() const { return everyVendor || !pciVendors.empty(); }
  bool takesAnyUsb() const { return everyVendor || !usbVendors.empty(); }

  // A PCI device counts when its vendor or its subsystem vendor is configured.
  bool takesPci(uint16_t vendor, uint16_t subsystemVendor) const;
  bool takesUsb(uint16_t vendor) const;
  uint32_t pciProductNumber(const PciIds& ids) const;
  bool operator==(const HardwareConfig&) const = default;
};

// Keys: pci_vendors and usb_vendors (hexadecimal ids separated by commas or
// spaces) and pci_product_number_<vendor> = automatic | device | subsystem.
std::variant<HardwareConfig, TextProblem> parseHardwareConfig(std::string_view text);

}  // namespace zusys
