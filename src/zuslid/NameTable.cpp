#include "zuslid/NameTable.h"

#include "zuslid/NameOrder.h"

namespace zuslid {

bool NameTable::NoCaseLess::operator()(std::string_view a, std::string_view b) const {
  return compareNames(a, b) < 0;
}

uint32_t NameTable::add(std::string_view text) {
  const auto found = index_.find(text);
  if (found != index_.end()) return found->second;
  const auto index = static_cast<uint32_t>(names_.size());
  names_.emplace_back(text);
  index_.emplace(std::string(text), index);
  return index;
}

}  // namespace zuslid
