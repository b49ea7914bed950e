#include "zuslid/NameTable.h"

#include "platform/compareNoCase.h"

namespace zuslid {

bool NameTable::NoCaseLess::operator()(std::string_view a, std::string_view b) const {
  return zuhtl::compareNoCase(a.data(), a.data() + a.size(), b.data(), b.data() + b.size()) < 0;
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
