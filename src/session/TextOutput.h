// SPDX-License-Identifier: MIT
#pragma once
#include <cstdint>
#include <cstring>
#include <string_view>

namespace zuvarnok {

// The exports' text size protocol: copies what fits, always terminated;
// 0 when the whole text fit, else its length plus 1. Inline: every text
// getter ends here.
inline int32_t copyTextOut(std::string_view text, int32_t bufferSize, char* buffer) {
  const int64_t needed = static_cast<int64_t>(text.size()) + 1;
  if (buffer != nullptr && bufferSize > 0) {
    const size_t n = static_cast<size_t>(bufferSize - 1) < text.size() ? static_cast<size_t>(bufferSize - 1)
                                                                      : text.size();
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    buffer[bufferSize - 1] = '\0';
    if (bufferSize >= needed) return 0;
  }
  return static_cast<int32_t>(needed);
}

}  // namespace zuvarnok
