// SPDX-License-Identifier: MIT
#include "PhysicalSlots.h"

#include <charconv>
#include <string>
#include <system_error>

#include "TextFile.h"

namespace zusys {

namespace fs = std::filesystem;

PhysicalSlots readPhysicalSlots(const fs::path& dir) {
  PhysicalSlots slots;
  std::error_code error;
  // The error_code forms do not throw: a missing directory ends the loop before its first pass and
  // gives an empty result.
  for (fs::directory_iterator it(dir, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    int32_t number = 0;
    // The whole name must be a decimal number, so "3-1" is passed over; from_chars accepts a minus
    // sign, hence the test for negative numbers.
    const auto [stop, failed] = std::from_chars(name.data(), name.data() + name.size(), number);
    if (failed != std::errc() || stop != name.data() + name.size() || number < 0) continue;
    std::string why;
    const auto text = readWholeFile(it->path() / "address", why);
    if (!text) continue;
    const auto address = parsePciSlotAddress(std::string_view(*text).substr(0, text->find('\n')));
    if (address) slots.emplace(*address, number);
  }
  return slots;
}

std::optional<int32_t> physicalSlotOf(const PhysicalSlots& slots, const std::vector<PciAddress>& chain) {
  for (size_t level = chain.size(); level-- > 0;) {
    PciAddress key = chain[level];
    // Slot addresses are stored with function 0, so the key must have it too: 0000:03:0d.1 is
    // looked up as 03:0d.0, then as 03:ff.0 for a slot that names the whole bus, before the bridge
    // above is tried.
    key.function = 0;
    for (const uint8_t device : {key.device, kAnyPciDevice}) {
      key.device = device;
      if (const auto slot = slots.find(key); slot != slots.end()) return slot->second;
    }
  }
  return std::nullopt;
}

}  // namespace zusys
