// SPDX-License-Identifier: MIT
// What tells that nothing the hardware expert's scan reads can have changed
// since an earlier look, at the cost of a few directory reads and stats:
// the hardware monitor's events (none pending, none received since), the
// PCI functions and USB devices there with their ids and sysfs inodes
// (SysfsDevices), the USB interfaces and the physical slots by name and
// inode, the status of those folders (a test bed's file system may give a
// new entry the inode of one just removed, but not the same times), and
// that of the udev database's folder, which udevd writes to when it has
// read a device's properties.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "ListedDevices.h"
#include "platform/FileStatus.h"

namespace zusys {

// What the hardware monitor knows, under its lock.
struct MonitorLook {
  DeviceSnapshot devices;   // as SysfsDevices read them just now
  uint64_t events = 0;      // add, remove, change, ... received so far, and receive errors
  bool eventsPending = false;  // waiting in its socket
};

struct HardwareFingerprint {
  MonitorLook monitor;
  std::vector<std::pair<std::string, uint64_t>> entries;  // "usb 1-2:1.0", "slot 4", with their inodes
  std::vector<zufile::FileVersion> folders;  // the bus folders' and the udev database's; absent: all 0
  // No folder was written within its file system's clock tick, so a later
  // write changes its status.
  bool settled = true;

  // Whether a scan now would read what a scan after `earlier` read.
  bool unchangedSince(const HardwareFingerprint& earlier) const;
};

HardwareFingerprint fingerprintHardware(MonitorLook monitor);

}  // namespace zusys
