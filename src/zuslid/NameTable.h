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
  // Throws std::out_of_range for an index the table does not hold.
  std::string at(uint32_t index) const { return std::string(view(index)); }
  std::string_view view(uint32_t index) const;
  bool contains(uint32_t index) const { return index < size(); }
  size_t size() const { return hashes_.size(); }
  // Room for about this many more names of about this many bytes in all,
  // so that a file's names go in without the table growing name by name.
  void reserve(size_t names, size_t bytes);

 private:
  void grow(size_t slots);
  // Where text's entry is in slots_, or the free slot where it would go.
  size_t slotOf(std::string_view text, uint64_t hash) const;

  // Every name back to back; name i is [starts_[i], starts_[i + 1]) (the
  // last up to the end): one block instead of a string each.
  std::string text_;
  std::vector<uint32_t> starts_;
  // The folded hash of each name (hashNoCase), and an open-addressing index
  // over it holding index + 1 (0 is a free slot). Texts with one hash are
  // told apart by compareNoCase itself, so the index means exactly the
  // equality the names are compared by.
  std::vector<uint64_t> hashes_;
  std::vector<uint32_t> slots_;
};

}  // namespace zuslid
