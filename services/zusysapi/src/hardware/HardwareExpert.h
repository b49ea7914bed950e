// SPDX-License-Identifier: MIT
// The hardware expert: PCI, PCI Express, PXI and USB devices of the
// vendors configured in hardware.ini, found through libudev.
#pragma once

#include <filesystem>
#include <memory>
#include <vector>

#include "ExpertNames.h"
#include "descriptions/DeviceDescription.h"

namespace zusys {

// Read afresh on every call; nothing without a usable hardware.ini.
std::vector<std::shared_ptr<const DeviceDescription>> loadHardwareDevices(
    const std::filesystem::path& root);

}  // namespace zusys
