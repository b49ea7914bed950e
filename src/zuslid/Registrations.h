// SPDX-License-Identifier: MIT
#pragma once
// Every record parsed, as an ordered map from product number to the
// records of that number in the order they were parsed.
#include <cstdint>
#include <span>
#include <vector>

#include "zuslid/RegistrationRecord.h"

namespace zuslid {

class Registrations {
 public:
  // One product number and its records.
  struct Entry {
    uint32_t first;
    std::span<const RegistrationRecord> second;
  };

  void add(uint32_t productNumber, RegistrationRecord record);

  // Ascending by product number.
  const Entry* begin() const { return index().data(); }
  const Entry* end() const { return index().data() + index().size(); }
  // end() when the number has no records.
  const Entry* find(uint32_t productNumber) const;
  bool empty() const { return added_.empty(); }
  // Distinct product numbers.
  size_t size() const { return index().size(); }

 private:
  const std::vector<Entry>& index() const;

  // Records are appended as parsed and sorted into place when next read:
  // a file appends tens of thousands, a tree would place each one alone.
  // Sorting moves them, so these change when read.
  mutable std::vector<uint32_t> addedNumbers_;
  mutable std::vector<RegistrationRecord> added_;
  mutable std::vector<Entry> entries_;
  mutable bool indexed_ = true;
};

}  // namespace zuslid
