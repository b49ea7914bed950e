// SPDX-License-Identifier: MIT
#include "ChassisMap.h"

#include <charconv>
#include <map>
#include <string>

namespace zusys {

namespace {

// Reads chassis.ini text into a list of slots, each pairing a chassis and slot number with a
// location on PCI. For each entry parseKey handles the key and parseLocation the value; both
// return nothing on malformed text, and the caller words the problem with the entry's line. An
// accepted entry has also been compared with the slots before it, so a finished map holds no place
// and no location twice.
constexpr int32_t kMaxChassis = 65535;
constexpr int32_t kMaxSlot = 255;
// Every bus number the service reports, whatever its domain.
constexpr uint32_t kMaxBus = 0xFFFFFFFF;

// The whole text must be digits: from_chars takes no sign for an unsigned value and no leading
// blank, and a stop before the end refuses "12a". Overflow, as with 4294967296, is an error too,
// while leading zeros are accepted.
std::optional<uint32_t> decimal(std::string_view text, uint32_t max) {
  uint32_t value = 0;
  const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || stop != text.data() + text.size() || value > max)
    return std::nullopt;
  return value;
}

std::optional<SlotPlace> parseKey(std::string_view key) {
  constexpr std::string_view kChassis = "chassis";
  constexpr std::string_view kSlot = "_slot";
  if (key.substr(0, kChassis.size()) != kChassis) return std::nullopt;
  key.remove_prefix(kChassis.size());
  const auto split = key.find(kSlot);
  if (split == std::string_view::npos) return std::nullopt;
  // For "chassis2_slot14" the remaining key is "2_slot14" and split is 1, so the two numbers are
  // "2" and "14".
  const auto chassis = decimal(key.substr(0, split), kMaxChassis);
  const auto slot = decimal(key.substr(split + kSlot.size()), kMaxSlot);
  if (!chassis || !slot || *chassis == 0 || *slot == 0) return std::nullopt;
  return SlotPlace{static_cast<int32_t>(*chassis), static_cast<int32_t>(*slot)};
}

std::vector<std::string_view> words(std::string_view text) {
  std::vector<std::string_view> found;
  while (true) {
    const auto start = text.find_first_not_of(" \t");
    if (start == std::string_view::npos) return found;
    text.remove_prefix(start);
    const auto end = text.find_first_of(" \t");
    found.push_back(text.substr(0, end));
    // Returning here matters: the last word has no blank after it, and remove_prefix with npos
    // would be undefined. The words are views into the caller's text and must not outlive it.
    if (end == std::string_view::npos) return found;
    text.remove_prefix(end);
  }
}

std::optional<std::variant<BridgeLocation, BusLocation>> parseLocation(std::string_view value) {
  const auto w = words(value);
  // The size is tested before the words are indexed. Three words, as in "bridge X device", match
  // neither form and end in nothing.
  if (w.size() >= 2 && w[0] == "bridge" && (w.size() == 2 || (w.size() == 4 && w[2] == "device"))) {
    const auto bridge = parsePciPath(w[1]);
    if (!bridge) return std::nullopt;
    BridgeLocation location{*bridge, std::nullopt};
    if (w.size() == 4) {
      // PCI device numbers have five bits, hence 31, which also makes the narrowing to uint8_t
      // lossless.
      const auto device = decimal(w[3], 31);
      if (!device) return std::nullopt;
      location.device = static_cast<uint8_t>(*device);
    }
    return location;
  }
  if (w.size() == 4 && w[0] == "bus" && w[2] == "device") {
    const auto bus = decimal(w[1], kMaxBus);
    const auto device = decimal(w[3], 31);
    if (!bus || !device) return std::nullopt;
    return BusLocation{*bus, static_cast<uint8_t>(*device)};
  }
  return std::nullopt;
}

}  // namespace

std::variant<ChassisMap, TextProblem> parseChassisMap(std::string_view text) {
  const KeyValueText lines = readKeyValueText(text);
  if (lines.problem) return *lines.problem;
  ChassisMap map;
  for (const auto& entry : lines.entries) {
    const auto place = parseKey(entry.key);
    if (!place)
      return TextProblem{entry.line, "expected a key chassis<N>_slot<M> (N from 1 to " +
                                         std::to_string(kMaxChassis) + ", M from 1 to " +
                                         std::to_string(kMaxSlot) + "), got '" + entry.key + "'"};
    const auto location = parseLocation(entry.value);
    if (!location)
      return TextProblem{entry.line, entry.key +
                                         " must be 'bridge <PCI path> [device <0-31>]' or "
                                         "'bus <number> device <0-31>', got '" +
                                         entry.value + "'"};
    for (size_t i = 0; i < map.slots.size(); ++i) {
      const auto& earlier = map.slots[i];
      // Equality is by form: a bridge location never equals a bus location, and a bridge with a
      // device number differs from the same bridge without one. Such overlapping slots are both
      // kept, and their order in the file is preserved.
      const bool samePlace = earlier.place == *place;
      if (samePlace || earlier.location == *location)
        return TextProblem{entry.line, std::string(samePlace ? "the same slot" : "the same location") +
                                           " as on line " + std::to_string(earlier.line)};
    }
    map.slots.push_back({*place, *location, entry.line});
  }
  return map;
}

}  // namespace zusys
