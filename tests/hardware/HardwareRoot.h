// SPDX-License-Identifier: MIT
#pragma once
// A root for installed-devices sessions over the hardware expert: driver
// "dmm" registered for hardware product numbers, the hardware settings
// files, and description files beside them.
#include <string>
#include <string_view>

#include "sysapi/SysApiRoot.h"

namespace zutest {

// Products 0x1A2B to 0x1A2D (PCI), 0x1B01 (USB) and 0x7357, whose model the
// library fixes as "PXI-M210"; driver version "2.0".
inline constexpr const char* kHardwareRegistration =
    "(driverRegistration ((version 1) (namesToMatch (dmm)) (specificDriver dmmDrv)"
    " (iviClass IviDmm) (driverName dmm)"
    " (products ((SystemAPIDevices (experts (zu-hardware) 0x1A2B Card-B 0x1A2C Card-C 0x1A2D Card-D"
    " 0x1B01 Box 0x7357 Card-210))))))\n";

class HardwareRoot : public SysApiRoot {
 public:
  HardwareRoot() : SysApiRoot(false) {
    registration("dmm", kHardwareRegistration);
    write("system/shared/zuVarnok/version/dmm.txt", "2.0");
    hardware("pci_vendors = 1c2d\nusb_vendors = 2c3d\n");
  }

  void hardware(std::string_view text) const { write("system/zusysapi/hardware.ini", text); }
  void chassis(std::string_view text) const { write("system/zusysapi/chassis.ini", text); }
  void aliases(std::string_view text) const { write("system/zusysapi/aliases.ini", text); }
};

}  // namespace zutest
