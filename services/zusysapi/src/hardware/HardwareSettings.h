// SPDX-License-Identifier: MIT
// The hardware expert's three settings files below the root, read afresh
// on every call.
#pragma once

#include <filesystem>
#include <optional>

#include "AliasesFile.h"
#include "ChassisMap.h"
#include "HardwareConfig.h"

namespace zusys {

struct HardwareSettings {
  HardwareConfig config;
  ChassisMap chassis;
  Aliases aliases;
};

// nullopt when hardware.ini is missing or faulty: the expert then offers
// nothing. A missing or faulty chassis map or aliases file counts as empty.
// Every fault is one trace line naming the file and the line.
std::optional<HardwareSettings> loadHardwareSettings(const std::filesystem::path& root);

// hardware.ini alone, as loadHardwareSettings reads it.
std::optional<HardwareConfig> loadHardwareConfig(const std::filesystem::path& root);

}  // namespace zusys
