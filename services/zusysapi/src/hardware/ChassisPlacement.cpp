// SPDX-License-Identifier: MIT
#include "ChassisPlacement.h"

namespace zusys {

namespace {

// Finds a function's chassis slot by testing each level of its chain, from the last element up to
// the first, against the map's slots, by bus and device number or by bridge path.
bool locates(const ChassisSlot& slot, const std::vector<PciAddress>& chain, size_t level) {
  const PciAddress& function = chain[level];
  if (const auto* bus = std::get_if<BusLocation>(&slot.location))
    return bus->bus == pciBusNumber(function) && bus->device == function.device;
  const auto& bridge = std::get<BridgeLocation>(slot.location);
  return level > 0 && (!bridge.device || *bridge.device == function.device) &&
         pathOf(chain, level) == bridge.bridge;
}

}  // namespace

std::optional<SlotPlace> placeInChassis(const ChassisMap& map, const std::vector<PciAddress>& chain) {
  // Decrementing inside the condition lets level 0 be tried without wrapping the unsigned counter;
  // an empty chain yields nothing.
  for (size_t level = chain.size(); level-- > 0;)
    for (const auto& slot : map.slots)
      if (locates(slot, chain, level)) return slot.place;
  return std::nullopt;
}

}  // namespace zusys
