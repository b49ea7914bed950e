// The physical slot numbers the platform firmware gives PCI slots.
#pragma once

#include <filesystem>

#include "HardwareInventory.h"

namespace zusys {

// Each folder of dir whose name is a number and whose "address" file holds
// "dddd:bb:dd" (a hot-plug slot of the kernel): that number for every
// function at the address. Other folders are left out.
PhysicalSlots readPhysicalSlots(const std::filesystem::path& dir = "/sys/bus/pci/slots");

}  // namespace zusys
