// SPDX-License-Identifier: MIT
// Where a PCI function sits in the tree: its root-bus function and the
// device and function numbers of each bridge below it. Unlike the bus
// numbers, which change when cards are added, this path stays the same.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "PciAddress.h"

namespace zusys {

struct PciPath {
  PciAddress root;  // the function on the root bus, such as a root port
  std::vector<std::pair<uint8_t, uint8_t>> steps;  // device and function below it

  friend bool operator==(const PciPath&, const PciPath&) = default;
};

// Either the kernel's form "0000:00:1c.0/00.0/01.0" or a sysfs device path
// "pci0000:00/0000:00:1c.0/0000:05:00.0/0000:06:01.0" (with or without
// "/sys/devices/" before it), whose bus numbers after the first are not
// kept.
std::optional<PciPath> parsePciPath(std::string_view text);

// The PCI functions on a device's sysfs path ("/devices/pci0000:00/..."),
// from the root bus down to the device itself; empty when the last
// component is no PCI function.
std::vector<PciAddress> pciChain(std::string_view devpath);

// The path of chain[0..length), which must not be empty.
PciPath pathOf(const std::vector<PciAddress>& chain, size_t length);

}  // namespace zusys
