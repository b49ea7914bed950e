// SPDX-License-Identifier: MIT
// What the hardware expert makes of this machine under the root's settings
// files, by its own scan and description: the devices it lists, the other
// vendors' devices it leaves out, the settings entries that no device here
// matches and the aliases that rename another device. The lister's doctor
// reports from it, so it judges the hardware exactly as the expert does.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "HardwareSettings.h"
#include "zuvarnok/internal/Diagnosis.h"

namespace zusys {

struct SurveyedDevice {
  std::string label;   // "PCI function 0000:04:00.0 (1c2d:7357)", "USB device 1-2 (2c3d:1b01, serial 01A1C0DE)"
  bool usb = false;
  uint16_t vendor = 0;            // PCI: the vendor or, when it counts, the subsystem vendor
  uint32_t productNumber = 0;     // as listed, or as listed once `vendor` is configured
  std::string name;               // listed: its default name, made unique
  std::string alias;              // listed: its alias, "" without one
};

// The aliases no device here carries and those that rename another
// device, in the types the lister's doctor is handed.
using zuvarnok::diagnosis::AliasCollision;
using zuvarnok::diagnosis::UnmatchedAlias;

struct HardwareSurvey {
  std::optional<HardwareSettings> settings;  // nullopt: hardware.ini faulty, nothing listed; empty without it
  std::vector<SurveyedDevice> listed;        // by the configured vendors, as the expert lists them
  // Every other vendor's PCI functions (bridges excepted) and USB devices,
  // once for each vendor whose configuration would list it.
  std::vector<SurveyedDevice> unlisted;
  std::vector<ChassisSlot> absentChassisSlots;  // whose bridge or bus is not on this machine
  std::vector<UnmatchedAlias> unmatchedAliases;
  std::vector<AliasCollision> aliasCollisions;
};

HardwareSurvey surveyHardware(const std::filesystem::path& root);

}  // namespace zusys
