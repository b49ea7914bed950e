// SPDX-License-Identifier: MIT
#include "zuslid/NameOrder.h"

#include "platform/compareNoCase.h"

namespace zuslid {

int32_t compareNames(std::string_view a, std::string_view b) {
  // A view need not end in a null character, so its length travels as an end pointer.
  return zuhtl::compareNoCase(a.data(), a.data() + a.size(), b.data(), b.data() + b.size());
}

}  // namespace zuslid
