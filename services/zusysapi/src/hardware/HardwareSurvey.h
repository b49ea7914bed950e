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

namespace zusys {

struct SurveyedDevice {
  std::string label;   // "PCI function 0000:04:00.0 (1c2d:7357)", "USB device 1-2 (2c3d:1b01, serial 01A1C0DE)"
  bool usb = false;
  uint16_t vendor = 0;            // PCI: the vendor or, when it counts, the subsystem vendor
  uint32_t productNumber = 0;     // as listed, or as listed once `vendor` is configured
  std::string name;               // listed: its default name, made unique
  std::string alias;              // listed: its alias, "" without one
};

// An alias that a device of this machine does not carry.
struct UnmatchedAlias {
  std::string alias;
  int line = 0;
  std::string device;  // the device as aliases.ini names it
  std::optional<std::string> presentUnlisted;  // the label of the matching device of a vendor not configured
};

// An alias equal to the default name of another listed device, which is
// therefore listed as "<alias>_2" (or a later number).
struct AliasCollision {
  std::string alias;
  int line = 0;
  std::string aliased;      // the device it names, as aliases.ini writes it
  std::string renamed;      // the label of the renamed device
  std::string renamedTo;    // the name it is listed with
};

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
