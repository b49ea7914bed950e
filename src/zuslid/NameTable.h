// SPDX-License-Identifier: MIT
#pragma once
// Interned names: each text once, by index, texts equal but for case
// (compareNoCase) sharing the entry of the form seen first.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zuslid {

class NameTable {
 public:
  // Index of the entry equal to text but for case, appended when new.
  uint32_t add(std::string_view text);
  // Index of the entry equal to text but for case, or kAbsent.
  uint32_t find(std::string_view text) const;
  static constexpr uint32_t kAbsent = 0xFFFFFFFFu;
  const std::string& at(uint32_t index) const { return names_.at(index); }
  bool contains(uint32_t index) const { return index < names_.size(); }
  size_t size() const { return names_.size(); }

 private:
  void grow();
  // Where text's entry is in slots_, or the free slot where it would go.
  size_t slotOf(std::string_view text, uint64_t hash) const;

  std::vector<std::string> names_;
  // The folded hash of each name (hashNoCase), and an open-addressing index
  // over it holding index + 1 (0 is a free slot). Texts with one hash are
  // told apart by compareNoCase itself, so the index means exactly the
  // equality the names are compared by.
  std::vector<uint64_t> hashes_;
  std::vector<uint32_t> slots_;
};

}  // namespace zuslid
