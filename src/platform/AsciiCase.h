// SPDX-License-Identifier: MIT
#pragma once
// Case of ASCII letters only, whatever the process's locale (std::tolower
// and std::toupper follow it: in Turkish 'I' is no 'i'). For names and
// keywords that are ASCII by definition; texts a user names go through
// compareNoCase.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zuhtl {

constexpr char asciiLower(char ch) { return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch + ('a' - 'A')) : ch; }
constexpr char asciiUpper(char ch) { return ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - ('a' - 'A')) : ch; }

// asciiLower of each byte of a word of eight: the high bit of a byte plus
// 0x80 - 'A' is set from 'A' on, that of a byte plus 0x80 - 'Z' - 1 from
// 'Z' + 1 on. A byte of 0x80 or above carries into the bytes above it, so
// only the bytes below the first such byte come out lowered.
constexpr uint64_t asciiLowerWord(uint64_t word) {
  constexpr uint64_t kEveryByte = 0x0101010101010101ull;
  const uint64_t fromA = word + kEveryByte * (0x80 - 'A');
  const uint64_t pastZ = word + kEveryByte * (0x80 - 'Z' - 1);
  const uint64_t upper = fromA & ~pastZ & (kEveryByte * 0x80);
  return word | (upper >> 2);
}

constexpr bool equalsAsciiNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (asciiLower(a[i]) != asciiLower(b[i])) return false;
  }
  return true;
}

// Whether the terminated text starts with prefix; reads no further than
// the text's end.
constexpr bool startsWithAsciiNoCase(const char* text, std::string_view prefix) {
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (text[i] == '\0' || asciiLower(text[i]) != asciiLower(prefix[i])) return false;
  }
  return true;
}

}  // namespace zuhtl
