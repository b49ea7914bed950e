// SPDX-License-Identifier: MIT
// Which chassis slot a PCI function is in.
#pragma once

#include <optional>
#include <vector>

#include "ChassisMap.h"

namespace zusys {

// chain: the functions from the root bus down to the device (pciChain).
// The device itself is tried first, then each bridge above it, so a card
// with a bridge of its own is in the slot of that bridge; at one level the
// first slot of the file wins.
std::optional<SlotPlace> placeInChassis(const ChassisMap& map, const std::vector<PciAddress>& chain);

}  // namespace zusys
