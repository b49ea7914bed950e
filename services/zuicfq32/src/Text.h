// SPDX-License-Identifier: MIT
// Small text helpers for the description file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zuicfq {

std::string_view trim(std::string_view text);
bool equalsNoCase(std::string_view a, std::string_view b);  // ASCII letters only

// Decimal, 0x hexadecimal, or negative decimal down to -2147483648 (two's complement).
std::optional<uint32_t> parseU32(std::string_view text);

}  // namespace zuicfq
