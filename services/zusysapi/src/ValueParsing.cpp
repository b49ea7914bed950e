// SPDX-License-Identifier: MIT
#include "ValueParsing.h"

#include <charconv>
#include <limits>

namespace zusys {

namespace {

// Turns the text of a value into numbers, GUIDs and failure codes, answering nullopt when the text
// does not fit the form in full. The number parsers strip a 0x prefix or a plus sign and leave the
// digits to one from_chars helper, which parseFailMarker reaches through parseInt32. parseGuid
// checks its own digits and hands sixteen bytes to guidFromBytes.
template <class T>
std::optional<T> parseWhole(std::string_view text, int base) {
  T value{};
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value, base);
  // from_chars stops at the first character it cannot use: "12x" gives 12 with stop at the x, and
  // the comparison with end refuses it.
  if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
  return value;
}

// Wants a character after the prefix, so a bare "0x" takes the decimal path and fails at the x.
bool isHex(std::string_view text) {
  return text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<uint32_t> parseUInt32(std::string_view text) {
  if (isHex(text)) return parseWhole<uint32_t>(text.substr(2), 16);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  return parseWhole<uint32_t>(text, 10);
}

std::optional<int32_t> parseInt32(std::string_view text) {
  if (isHex(text)) {
    // Read as unsigned, since from_chars would report a pattern above 0x7FFFFFFF as out of range
    // for int32_t: 0x80000000 becomes -2147483648.
    const auto bits = parseWhole<uint32_t>(text.substr(2), 16);
    if (!bits) return std::nullopt;
    return static_cast<int32_t>(*bits);
  }
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  return parseWhole<int32_t>(text, 10);
}

ZuSysGuid guidFromBytes(const uint8_t* bytes) {
  ZuSysGuid guid{};
  guid.data1 = (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) |
               bytes[3];
  guid.data2 = static_cast<uint16_t>((bytes[4] << 8) | bytes[5]);
  guid.data3 = static_cast<uint16_t>((bytes[6] << 8) | bytes[7]);
  for (int k = 0; k < 8; ++k) guid.data4[k] = bytes[8 + k];
  return guid;
}

std::optional<ZuSysGuid> parseGuid(std::string_view text) {
  if (text.size() == 38 && text.front() == '{' && text.back() == '}') text = text.substr(1, 36);
  if (text.size() != 36) return std::nullopt;
  uint8_t bytes[16];
  size_t count = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (text[i] != '-') return std::nullopt;
      continue;
    }
    const int high = hexDigit(text[i]);
    // Steps i to the pair's second digit. Every group between dashes has an even length, so a pair
    // never straddles a dash and the last one is at 34 and 35.
    const int low = hexDigit(text[++i]);
    if (high < 0 || low < 0) return std::nullopt;
    bytes[count++] = static_cast<uint8_t>(high * 16 + low);
  }
  return guidFromBytes(bytes);
}

std::optional<ZuSysResult> parseFailMarker(std::string_view value) {
  constexpr std::string_view kFail = "!fail";
  if (value.substr(0, kFail.size()) != kFail) return std::nullopt;
  std::string_view code = value.substr(kFail.size());
  // A blank must follow the word, so "!fail5" is refused.
  if (code.empty() || (code.front() != ' ' && code.front() != '\t')) return std::nullopt;
  const auto start = code.find_first_not_of(" \t");
  if (start == std::string_view::npos) return std::nullopt;
  code.remove_prefix(start);
  const auto parsed = parseInt32(code);
  if (!parsed || *parsed == kZuSysOk) return std::nullopt;
  return parsed;
}

std::string_view unquote(std::string_view value) {
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
    return value.substr(1, value.size() - 2);
  return value;
}

}  // namespace zusys
