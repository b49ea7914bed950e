// SPDX-License-Identifier: MIT
#pragma once
// Case of ASCII letters only, whatever the process's locale (std::tolower
// and std::toupper follow it: in Turkish 'I' is no 'i'). For names and
// keywords that are ASCII by definition; texts a user names go through
// compareNoCase.
#include <cstddef>
#include <string_view>

namespace zuhtl {

constexpr char asciiLower(char ch) { return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch + ('a' - 'A')) : ch; }
constexpr char asciiUpper(char ch) { return ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - ('a' - 'A')) : ch; }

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
