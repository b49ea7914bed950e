// SPDX-License-Identifier: MIT
// chassis.ini: for each slot of each PXI chassis, where its devices appear
// on PCI.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include "KeyValueText.h"
#include "PciPath.h"

namespace zusys {

struct SlotPlace {
  int32_t chassis = 0;  // 1 or more
  int32_t slot = 0;     // 1 or more

  friend bool operator==(const SlotPlace&, const SlotPlace&) = default;
};

// The functions directly below a bridge, or only those of one device number
// there, and everything below them.
struct BridgeLocation {
  PciPath bridge;
  std::optional<uint8_t> device;

  friend bool operator==(const BridgeLocation&, const BridgeLocation&) = default;
};

// The functions of one device number on one bus (the bus number as the
// service reports it), and everything below them.
struct BusLocation {
  uint32_t bus = 0;
  uint8_t device = 0;

  friend bool operator==(const BusLocation&, const BusLocation&) = default;
};

struct ChassisSlot {
  SlotPlace place;
  std::variant<BridgeLocation, BusLocation> location;
  int line = 0;  // in chassis.ini, for diagnostics
};

struct ChassisMap {
  std::vector<ChassisSlot> slots;  // in file order
};

// Keys chassis<N>_slot<M>, values "bridge <PCI path> [device <n>]" or
// "bus <n> device <n>" with decimal numbers.
std::variant<ChassisMap, TextProblem> parseChassisMap(std::string_view text);

}  // namespace zusys
