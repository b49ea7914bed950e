// SPDX-License-Identifier: MIT
// The hardware monitor's view of which PCI functions and USB devices are
// there, so that it reports a change only when the configured vendors'
// part of that set changes: an event that leaves it as it was (a synthetic
// "add" of a present device, "change", "bind") reports nothing. The view
// holds every vendor's devices, so a change of hardware.ini needs no
// fresh look; which of them count is asked of the vendors named now.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "ChangeSource.h"
#include "HardwareConfig.h"

namespace zusys {

struct DeviceEntry {
  uint64_t inode = 0;  // of its sysfs entry, which tells a device from a later one at the same place; 0: not known
  bool readable = false;  // its ids could be read
  bool usb = false;
  uint16_t vendor = 0;
  uint16_t subsystemVendor = 0;
  bool bridge = false;  // PCI class 0604

  // Whether the expert lists it.
  bool listedFor(const HardwareConfig& config) const;
  bool operator==(const DeviceEntry&) const = default;
};

// By "pci 0000:03:00.0" or "usb 1-2".
using DeviceSnapshot = std::map<std::string, DeviceEntry>;

class ListedDevices {
public:
  // A fresh start (at first, or after events were lost): no report.
  void rebase(const DeviceSnapshot& now);
  // An "add" event; a device already there reports nothing.
  void added(const std::string& key, const DeviceEntry& entry, const HardwareConfig& config,
             const ChangeSource::Report& report);
  // A "remove" event. The device's sysfs entry may still be there for a
  // moment; it counts as gone from then on, until an "add".
  void removed(const std::string& key, const HardwareConfig& config, const ChangeSource::Report& report);
  // Compares with a fresh look: a listed device gone (or replaced) reports
  // kZuSysChangeRemoved, one come kZuSysChangeAdded.
  void update(const DeviceSnapshot& now, const HardwareConfig& config, const ChangeSource::Report& report);

private:
  DeviceSnapshot withoutDeparting(const DeviceSnapshot& now);

  DeviceSnapshot listed_;
  std::set<std::string> departing_;
};

}  // namespace zusys
