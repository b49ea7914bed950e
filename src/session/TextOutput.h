// SPDX-License-Identifier: MIT
#pragma once
#include <cstdint>
#include <string_view>

namespace zuvarnok {

// The exports' text size protocol: copies what fits, always terminated;
// 0 when the whole text fit, else its length plus 1.
int32_t copyTextOut(std::string_view text, int32_t bufferSize, char* buffer);

}  // namespace zuvarnok
