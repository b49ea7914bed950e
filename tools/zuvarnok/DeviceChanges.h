// SPDX-License-Identifier: MIT
#pragma once
// What came, went or changed between two lists of installed devices. A
// device is known across sessions by what the library itself numbers it
// by: its GUID, else its product, serial number, location and device
// number; devices that share that key are told apart by their order.
#include <string>
#include <vector>

#include "DeviceColumns.h"

namespace zucli {

enum class ChangeKind { Added, Removed, Changed };

struct DeviceChange {
  ChangeKind kind;
  DeviceValues before;  // Removed, Changed
  DeviceValues after;   // Added, Changed
  std::vector<const DeviceColumn*> attributes;  // Changed: what differs, in column order
};

const char* changeWord(ChangeKind kind);  // "added", "removed", "changed"

// The key of each device, in list order.
std::vector<std::string> deviceKeys(const std::vector<DeviceValues>& devices);

// The removed devices in their old order, then the added and changed ones
// in their new order. The index (a place in the list) is not an attribute
// that changes.
std::vector<DeviceChange> compareDevices(const std::vector<DeviceValues>& before,
                                         const std::vector<DeviceValues>& after);

}  // namespace zucli
