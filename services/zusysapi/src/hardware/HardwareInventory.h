// SPDX-License-Identifier: MIT
// What the hardware expert read about the configured vendors' devices, as
// sysfs and the udev database give it.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "HardwareConfig.h"
#include "PciAddress.h"

namespace zusys {

struct PciFunctionData {
  std::vector<PciAddress> chain;  // from the root bus down to this function (pciChain)
  PciIds ids;
  std::string modelFromDatabase;  // ID_MODEL_FROM_DATABASE, may be empty
  uint32_t classCode = 0;         // sysfs class: 0x060400 for a PCI-to-PCI bridge

  const PciAddress& address() const { return chain.back(); }
};

struct UsbDeviceData {
  std::string port;  // the kernel's name of the device: bus and port path, "1-2.3"
  uint16_t vendor = 0;
  uint16_t product = 0;
  uint16_t release = 0;  // bcdDevice
  std::string serial;  // may be empty
  std::string productText;  // the device's own product string, may be empty
  std::string modelFromDatabase;
  bool usbTmc = false;  // one of its interfaces is USBTMC
  uint8_t deviceClass = 0;  // bDeviceClass (0: each interface tells its own)
};

// Physical slot numbers by address with function 0, from /sys/bus/pci/slots;
// a slot of a whole bus has the device number kAnyPciDevice.
using PhysicalSlots = std::map<PciAddress, int32_t>;

struct HardwareInventory {
  std::vector<PciFunctionData> pci;  // by address
  std::vector<UsbDeviceData> usb;    // by port, in natural order (naturalLess)
  PhysicalSlots physicalSlots;
};

}  // namespace zusys
