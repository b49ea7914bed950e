// SPDX-License-Identifier: MIT
// Finding the configured vendors' PCI functions and USB devices with
// libudev: sysfs attributes and the udev database, no privileges needed.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "HardwareInventory.h"
#include "UdevObjects.h"

namespace zusys {

// Every device the expert offers, with the physical slots.
HardwareInventory scanHardware(const HardwareConfig& config);

// Every PCI function, bridges included, and every USB device, whoever made
// them, read as scanHardware reads the configured vendors' (without the
// physical slots): what the lister's hardware command lists.
HardwareInventory scanEveryDevice();

// The steps of scanHardware, for a caller that holds udevLock(). A device
// that is gone by the time it is read, or whose ids cannot be read, gives
// nullopt, as does one of another vendor and a bridge (class 0604).
std::vector<std::string> listDevices(udev& context, const char* subsystem);
std::optional<PciFunctionData> readPciFunction(udev& context, const std::string& syspath,
                                               const HardwareConfig& config);
std::optional<UsbDeviceData> readUsbDevice(udev& context, const std::string& syspath,
                                           const HardwareConfig& config);

}  // namespace zusys
