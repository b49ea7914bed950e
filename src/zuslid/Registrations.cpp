// SPDX-License-Identifier: MIT
#include "zuslid/Registrations.h"

#include <algorithm>
#include <array>

namespace zuslid {

void Registrations::add(uint32_t productNumber, RegistrationRecord record) {
  addedNumbers_.push_back(productNumber);
  added_.push_back(std::move(record));
  indexed_ = false;
}

const Registrations::Entry* Registrations::find(uint32_t productNumber) const {
  const std::vector<Entry>& entries = index();
  const auto found = std::lower_bound(entries.begin(), entries.end(), productNumber,
                                      [](const Entry& entry, uint32_t number) { return entry.first < number; });
  return found != entries.end() && found->first == productNumber ? &*found : end();
}

const std::vector<Registrations::Entry>& Registrations::index() const {
  if (indexed_) return entries_;
  // A stable radix sort of the positions by product number, a byte at a
  // time from the lowest, so records of one number keep their parse order.
  const size_t count = added_.size();
  std::vector<uint32_t> order(count);
  std::vector<uint32_t> scratch(count);
  for (uint32_t i = 0; i < count; ++i) order[i] = i;
  for (int shift = 0; shift < 32; shift += 8) {
    std::array<size_t, 257> starts{};
    for (const uint32_t position : order) ++starts[((addedNumbers_[position] >> shift) & 0xFF) + 1];
    // Every number has the same byte here: the pass would change nothing.
    if (std::find(starts.begin(), starts.end(), count) != starts.end()) continue;
    for (size_t b = 1; b < starts.size(); ++b) starts[b] += starts[b - 1];
    for (const uint32_t position : order) scratch[starts[(addedNumbers_[position] >> shift) & 0xFF]++] = position;
    order.swap(scratch);
  }
  // Kept in that order, so that records added later sort after them.
  std::vector<uint32_t> numbers;
  std::vector<RegistrationRecord> records;
  numbers.reserve(count);
  records.reserve(count);
  for (const uint32_t position : order) {
    numbers.push_back(addedNumbers_[position]);
    records.push_back(std::move(added_[position]));
  }
  addedNumbers_.swap(numbers);
  added_.swap(records);
  entries_.clear();
  for (size_t at = 0; at < count;) {
    size_t next = at + 1;
    while (next < count && addedNumbers_[next] == addedNumbers_[at]) ++next;
    entries_.push_back({addedNumbers_[at], std::span<const RegistrationRecord>(added_.data() + at, next - at)});
    at = next;
  }
  indexed_ = true;
  return entries_;
}

}  // namespace zuslid
