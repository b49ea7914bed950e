// SPDX-License-Identifier: MIT
// Arbitrary text as the chassis map: a map or a problem on a line of the
// text; every slot of a map has a chassis and a slot number of 1 or more,
// and no place is given twice.
#include <cstdint>
#include <string>
#include <variant>

#include "ChassisMap.h"
#include "FuzzChecks.h"

using fuzzcheck::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const auto parsed = zusys::parseChassisMap(text);
  const zusys::ChassisMap* result = fuzzcheck::resultOf(parsed, text);
  if (result == nullptr) return 0;
  const zusys::ChassisMap& map = *result;
  for (size_t i = 0; i < map.slots.size(); ++i) {
    check(map.slots[i].place.chassis >= 1 && map.slots[i].place.slot >= 1);
    for (size_t j = 0; j < i; ++j) check(!(map.slots[j].place == map.slots[i].place));
  }
  return 0;
}
