// SPDX-License-Identifier: MIT
#pragma once
// The PCI functions and USB devices of this machine as the system
// configuration service reads them (its own reading code), each with the
// product number the hardware expert gives it and the registrations and
// drivers that name that product.
#include <string>
#include <vector>

#include "zuvarnok/internal/Diagnosis.h"

namespace zucli {

struct HardwareEntry : zuvarnok::diagnosis::HardwareDevice {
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
