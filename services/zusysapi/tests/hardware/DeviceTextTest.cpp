// SPDX-License-Identifier: MIT
// Cleaning the hardware's texts and the natural order of USB ports.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "DeviceText.h"

namespace zusys {
namespace {

TEST(DeviceText, OnlyInvalidSequencesAreReplaced) {
  // Expected: Python's bytes.decode("utf-8", "replace") with U+FFFD as "?".
  const struct {
    const char* raw;
    const char* clean;
  } cases[] = {
      {"Caf\xC3\xA9", "Caf\xC3\xA9"},
      {"S\xFF", "S?"},
      {"\xE9t\xE9", "?t?"},
      {"a\xE0\x80" "b", "a??b"},               // overlong start: two stray bytes
      {"\xED\xA0\x80", "???"},                 // a surrogate
      {"\xF0\x9F\x98", "?"},                   // one cut-off sequence, one mark
      {"\xF0\x9F\x98\x80x", "\xF0\x9F\x98\x80x"},  // U+1F600 kept
      {"\xC0\xAF", "??"},
      {"\xF4\x90\x80\x80", "????"},            // above U+10FFFF
      {"\xE2\x82", "?"},
      {"\xF5z", "?z"},
      {"\x80\xBF", "??"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(cleanDeviceText(c.raw), c.clean) << c.raw;
}

TEST(DeviceText, PortsInNaturalOrder) {
  std::vector<std::string> ports{"1-10", "2-1", "1-1.10", "1-2", "1-1.2", "1-1", "10-1", "1-1.2.3"};
  std::sort(ports.begin(), ports.end(), [](const auto& a, const auto& b) { return naturalLess(a, b); });
  EXPECT_EQ(ports, (std::vector<std::string>{"1-1", "1-1.2", "1-1.2.3", "1-1.10", "1-2", "1-10", "2-1", "10-1"}));
  EXPECT_FALSE(naturalLess("1-2", "1-2"));
}

}  // namespace
}  // namespace zusys
