// SPDX-License-Identifier: MIT
// Turning what was read about the hardware into the resources' properties.
#pragma once

#include <memory>
#include <vector>

#include "HardwareInventory.h"
#include "HardwareSettings.h"
#include "descriptions/DeviceDescription.h"

namespace zusys {

// One description per device, PCI functions first: the product number by
// the configured rule, the chassis slot or physical slot, the alias, a
// default name unique among them and the aliases, and the GUID.
std::vector<std::shared_ptr<const DeviceDescription>> describeHardware(
    const HardwareInventory& inventory, const HardwareSettings& settings);

}  // namespace zusys
