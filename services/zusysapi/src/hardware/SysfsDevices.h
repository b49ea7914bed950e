// SPDX-License-Identifier: MIT
// A cheap look at which PCI functions and USB devices are there, straight
// from sysfs: the entries of /sys/bus/pci/devices and /sys/bus/usb/devices,
// whose ids are read once per entry and remembered.
#pragma once

#include <filesystem>
#include <string>

#include "ListedDevices.h"

namespace zusys {

class SysfsDevices {
public:
  // Every PCI function and USB device (interfaces left out). A look costs
  // two directory reads; only an entry not seen before is opened.
  DeviceSnapshot read();

private:
  void readBus(const char* bus, DeviceSnapshot& snapshot) const;

  DeviceSnapshot known_;
};

}  // namespace zusys
