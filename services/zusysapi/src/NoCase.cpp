// SPDX-License-Identifier: MIT
#include "NoCase.h"

#include <algorithm>

namespace zusys {

namespace {

// Folds only A to Z, byte by byte and without a locale, so the bytes of other UTF-8 characters
// must match exactly. The comparisons and lowerCase all rest on this.
char fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool equalsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return fold(x) == fold(y); });
}

bool lessNoCase(std::string_view a, std::string_view b) {
  const bool folded = std::lexicographical_compare(
      a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return static_cast<unsigned char>(fold(x)) < static_cast<unsigned char>(fold(y));
      });
  if (folded || !equalsNoCase(a, b)) return folded;
  // "B" and "b" fold alike, so their bytes decide: 0x42 is below 0x62 and "B" comes first.
  return a < b;
}

bool endsWithNoCase(std::string_view text, std::string_view suffix) {
  // The size test must come first, or the subtraction would wrap.
  return text.size() >= suffix.size() &&
         equalsNoCase(text.substr(text.size() - suffix.size()), suffix);
}

std::string lowerCase(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), fold);
  return out;
}

}  // namespace zusys
