// SPDX-License-Identifier: MIT
#include "zuslid/NameOrder.h"

#include <algorithm>

#include "platform/compareNoCase.h"

namespace zuslid {

namespace {

unsigned char lowered(unsigned char byte) {
  return byte >= 'A' && byte <= 'Z' ? static_cast<unsigned char>(byte + ('a' - 'A')) : byte;
}

}  // namespace

int32_t compareNames(std::string_view a, std::string_view b) {
  // While both texts are ASCII each byte is one code point that folds by
  // lowering A-Z, so the first difference there decides; the first byte of
  // a multi-byte character hands the whole comparison to compareNoCase.
  const size_t common = std::min(a.size(), b.size());
  for (size_t i = 0; i < common; ++i) {
    const auto ca = static_cast<unsigned char>(a[i]);
    const auto cb = static_cast<unsigned char>(b[i]);
    if ((ca | cb) >= 0x80) {
      return zuhtl::compareNoCase(a.data(), a.data() + a.size(), b.data(), b.data() + b.size());
    }
    if (ca == cb) continue;
    const unsigned char la = lowered(ca);
    const unsigned char lb = lowered(cb);
    if (la != lb) return la < lb ? -1 : 1;
  }
  // Equal so far: any character left, of any kind, folds to at least one
  // code point, so the longer text orders after.
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

}  // namespace zuslid
