// SPDX-License-Identifier: MIT
// The physical slot numbers the platform firmware gives PCI slots.
#pragma once

#include <filesystem>
#include <optional>
#include <vector>

#include "HardwareInventory.h"

namespace zusys {

// Each folder of dir whose name is a number and whose "address" file holds
// "dddd:bb:dd" (a hot-plug slot of the kernel): that number for every
// function at the address (or on the bus, for an address without a device
// number). Other folders are left out.
PhysicalSlots readPhysicalSlots(const std::filesystem::path& dir = "/sys/bus/pci/slots");

// The slot of a function, chain from the root bus down to it (pciChain):
// the function itself first, then each bridge above it, so a card with a
// switch of its own is in the slot its switch is in.
std::optional<int32_t> physicalSlotOf(const PhysicalSlots& slots, const std::vector<PciAddress>& chain);

}  // namespace zusys
