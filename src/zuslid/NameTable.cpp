// SPDX-License-Identifier: MIT
#include "zuslid/NameTable.h"

#include <algorithm>
#include <stdexcept>

#include "platform/compareNoCase.h"
#include "zuslid/NameOrder.h"

namespace zuslid {

namespace {

// At most three quarters full, so a probe soon meets a free slot.
bool tooFull(size_t names, size_t slots) { return names * 4 > slots * 3; }

}  // namespace

uint32_t NameTable::add(std::string_view text) {
  const uint64_t hash = zuhtl::hashNoCase(text.data(), text.data() + text.size());
  // Growing comes before probing because it moves the slots, which would leave a position found
  // earlier stale. With 64 slots the 49th name doubles them, as 49 * 4 = 196 exceeds 64 * 3 = 192.
  if (tooFull(size() + 1, slots_.size())) grow(slots_.empty() ? 64 : slots_.size() * 2);
  const size_t at = slotOf(text, hash);
  if (slots_[at] != 0) return slots_[at] - 1;
  const auto index = static_cast<uint32_t>(size());
  // Taken before the append, so the old end of text_ is where the new name starts.
  starts_.push_back(static_cast<uint32_t>(text_.size()));
  text_.append(text);
  hashes_.push_back(hash);
  slots_[at] = index + 1;
  return index;
}

uint32_t NameTable::find(std::string_view text) const {
  // With no slots the mask in slotOf would wrap to all ones and the probe would read outside the
  // vector.
  if (slots_.empty()) return kAbsent;
  const size_t at = slotOf(text, zuhtl::hashNoCase(text.data(), text.data() + text.size()));
  return slots_[at] != 0 ? slots_[at] - 1 : kAbsent;
}

std::string_view NameTable::view(uint32_t index) const {
  if (index >= size()) throw std::out_of_range("NameTable::view");
  const size_t end = index + 1 < starts_.size() ? starts_[index + 1] : text_.size();
  return std::string_view(text_).substr(starts_[index], end - starts_[index]);
}

void NameTable::reserve(size_t names, size_t bytes) {
  // At least doubling, as growing by push_back does: file after file asking
  // for a little more must not copy the table each time.
  if (size() + names > hashes_.capacity()) {
    const size_t capacity = std::max(size() + names, 2 * hashes_.capacity());
    starts_.reserve(capacity);
    hashes_.reserve(capacity);
  }
  if (text_.size() + bytes > text_.capacity()) text_.reserve(std::max(text_.size() + bytes, 2 * text_.capacity()));
  // Starting at 64 and only doubling keeps the count a power of two, which the probe's mask relies
  // on.
  size_t slots = slots_.empty() ? 64 : slots_.size();
  while (tooFull(size() + names, slots)) slots *= 2;
  if (slots != slots_.size()) grow(slots);
}

size_t NameTable::slotOf(std::string_view text, uint64_t hash) const {
  const size_t mask = slots_.size() - 1;
  // The probe wraps at the end and stops because tooFull keeps at least a quarter of the slots
  // free.
  for (size_t at = hash & mask;; at = (at + 1) & mask) {
    const uint32_t slot = slots_[at];
    // Comparing hashes first spares most text comparisons.
    if (slot == 0 || (hashes_[slot - 1] == hash && compareNames(view(slot - 1), text) == 0)) return at;
  }
}

void NameTable::grow(size_t slots) {
  // The old positions depend on the old mask, so all are dropped and rebuilt from hashes_; the
  // names are already distinct, so no text is compared.
  slots_.assign(slots, 0);
  const size_t mask = slots_.size() - 1;
  for (uint32_t index = 0; index < size(); ++index) {
    size_t at = hashes_[index] & mask;
    while (slots_[at] != 0) at = (at + 1) & mask;
    slots_[at] = index + 1;
  }
}

}  // namespace zuslid
