// SPDX-License-Identifier: MIT
#pragma once
// zuvarnok hardware: this machine's PCI functions and USB devices with the
// ids, class and model a registration file and hardware.ini need, and what
// names each, so that a lab writes its registration without lspci -nn.
#include <vector>

#include "DeviceColumns.h"
#include "DeviceCommands.h"

namespace zucli {

const std::vector<DeviceColumn>& hardwareColumns();

// Every vendor's devices, or only the configured vendors'.
int hardwareCommand(bool everyVendor, const ListOptions& options);

}  // namespace zucli
