// SPDX-License-Identifier: MIT
// The hardware expert's three settings files: each one's name, parser and
// what a missing or faulty one costs. The expert loads them by this table;
// the lister's doctor checks them by it, so both judge a file alike.
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string_view>
#include <variant>

#include "AliasesFile.h"
#include "ChassisMap.h"
#include "FileParse.h"
#include "HardwareConfig.h"
#include "ServicePaths.h"

namespace zusys {

template <class Result>
struct SettingsFile {
  std::string_view name;
  std::variant<Result, TextProblem> (*parse)(std::string_view text);
  std::string_view consequence;  // of a missing or faulty file
};

inline constexpr SettingsFile<HardwareConfig> kHardwareSettings{kHardwareFile, parseHardwareConfig,
                                                                "no hardware devices are listed"};
inline constexpr SettingsFile<ChassisMap> kChassisSettings{kChassisFile, parseChassisMap,
                                                           "no device is placed in a chassis"};
inline constexpr SettingsFile<Aliases> kAliasSettings{kAliasesFile, parseAliases,
                                                      "no device gets an alias"};

// One settings file as the expert would find and read it.
struct SettingsFileCheck {
  std::string_view name;
  std::filesystem::path path;      // where it is, or where it would be
  bool present = false;
  std::optional<FileFault> fault;  // set: present but not usable
  std::string_view consequence;
};

// hardware.ini, chassis.ini and aliases.ini below root, each on its own
// (the expert reads the other two only when hardware.ini is usable).
std::array<SettingsFileCheck, 3> checkHardwareSettings(const std::filesystem::path& root);

}  // namespace zusys
