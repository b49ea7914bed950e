// SPDX-License-Identifier: MIT
#include "zuslid/NameTable.h"

#include "platform/compareNoCase.h"
#include "zuslid/NameOrder.h"

namespace zuslid {

uint32_t NameTable::add(std::string_view text) {
  const uint64_t hash = zuhtl::hashNoCase(text.data(), text.data() + text.size());
  // At most three quarters full, so a probe soon meets a free slot.
  if ((names_.size() + 1) * 4 > slots_.size() * 3) grow();
  const size_t at = slotOf(text, hash);
  if (slots_[at] != 0) return slots_[at] - 1;
  const auto index = static_cast<uint32_t>(names_.size());
  names_.emplace_back(text);
  hashes_.push_back(hash);
  slots_[at] = index + 1;
  return index;
}

uint32_t NameTable::find(std::string_view text) const {
  if (slots_.empty()) return kAbsent;
  const size_t at = slotOf(text, zuhtl::hashNoCase(text.data(), text.data() + text.size()));
  return slots_[at] != 0 ? slots_[at] - 1 : kAbsent;
}

size_t NameTable::slotOf(std::string_view text, uint64_t hash) const {
  const size_t mask = slots_.size() - 1;
  for (size_t at = hash & mask;; at = (at + 1) & mask) {
    const uint32_t slot = slots_[at];
    if (slot == 0 || (hashes_[slot - 1] == hash && compareNames(names_[slot - 1], text) == 0)) return at;
  }
}

void NameTable::grow() {
  slots_.assign(slots_.empty() ? 64 : slots_.size() * 2, 0);
  const size_t mask = slots_.size() - 1;
  for (uint32_t index = 0; index < names_.size(); ++index) {
    size_t at = hashes_[index] & mask;
    while (slots_[at] != 0) at = (at + 1) & mask;
    slots_[at] = index + 1;
  }
}

}  // namespace zuslid
