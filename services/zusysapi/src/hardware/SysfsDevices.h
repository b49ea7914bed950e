// SPDX-License-Identifier: MIT
// A cheap look at which PCI functions and USB devices are there, straight
// from sysfs: the entries of /sys/bus/pci/devices and /sys/bus/usb/devices,
// whose ids are read once per entry and remembered.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "ListedDevices.h"

namespace zusys {

// Calls visit with the name and inode of each entry of dir but "." and
// "..", in the order the directory gives them; nothing when it cannot be
// read.
void forEachEntry(const std::filesystem::path& dir,
                  const std::function<void(const std::string& name, uint64_t inode)>& visit);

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
