// SPDX-License-Identifier: MIT
#include "Text.h"

#include <charconv>

namespace zuicfq {

namespace {
// Trims, compares and converts pieces of text without regard to the locale; trim returns a view
// into its argument, so that text must outlive the result.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace

std::string_view trim(std::string_view text) {
  const char* const blanks = " \t\r\n";
  const auto first = text.find_first_not_of(blanks);
  // Text of blanks alone gives an empty view.
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

bool equalsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

std::optional<uint32_t> parseU32(std::string_view text) {
  bool negative = false;
  int base = 10;
  if (!text.empty() && text.front() == '-') {
    negative = true;
    text.remove_prefix(1);
  } else if (text.size() > 2 && text[0] == '0' && lower(text[1]) == 'x') {
    base = 16;
    text.remove_prefix(2);
  }
  // from_chars would accept a second sign; digits only from here.
  if (text.empty() || text.front() == '-' || text.front() == '+') return std::nullopt;
  uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  // Requiring the whole text to be used refuses "12a", where from_chars stops after 12.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (negative) {
    // The magnitude may reach 2^31. "-1" wraps to 0xFFFFFFFF and "-2147483648" to 0x80000000.
    if (value > 0x80000000u) return std::nullopt;
    return static_cast<uint32_t>(0u - static_cast<uint32_t>(value));
  }
  if (value > 0xFFFFFFFFu) return std::nullopt;
  return static_cast<uint32_t>(value);
}

}  // namespace zuicfq
