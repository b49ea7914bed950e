#pragma once
// Interned names: each text once, by index, texts equal but for case
// (compareNoCase) sharing the entry of the form seen first.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace zuslid {

class NameTable {
 public:
  // Index of the entry equal to text but for case, appended when new.
  uint32_t add(std::string_view text);
  const std::string& at(uint32_t index) const { return names_.at(index); }
  bool contains(uint32_t index) const { return index < names_.size(); }
  size_t size() const { return names_.size(); }

 private:
  struct NoCaseLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
  };

  std::vector<std::string> names_;
  // Ordered by compareNoCase itself, so a lookup means exactly the
  // equality the names are compared by, in logarithmic time.
  std::map<std::string, uint32_t, NoCaseLess> index_;
};

}  // namespace zuslid
