#include "zuslid/NameOrder.h"

#include <algorithm>

#include "platform/compareNoCase.h"

namespace zuslid {

namespace {

bool isAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char ch) { return static_cast<unsigned char>(ch) < 0x80; });
}

unsigned char lowered(char ch) {
  const auto byte = static_cast<unsigned char>(ch);
  return byte >= 'A' && byte <= 'Z' ? static_cast<unsigned char>(byte + ('a' - 'A')) : byte;
}

}  // namespace

int32_t compareNames(std::string_view a, std::string_view b) {
  if (!isAscii(a) || !isAscii(b)) {
    return zuhtl::compareNoCase(a.data(), a.data() + a.size(), b.data(), b.data() + b.size());
  }
  const size_t common = std::min(a.size(), b.size());
  for (size_t i = 0; i < common; ++i) {
    const unsigned char ca = lowered(a[i]);
    const unsigned char cb = lowered(b[i]);
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

}  // namespace zuslid
