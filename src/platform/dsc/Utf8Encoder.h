// SPDX-License-Identifier: MIT
#pragma once
// UTF-16 to UTF-8 with the executive's conversion contract; the system's
// default code page (0) is UTF-8. Unpaired surrogates become U+FFFD.
#include "platform/dsc/EmbeddedOsFunctions.h"

namespace zu::dsc::osdep {

inline constexpr uint32_t kDefaultCodePage = 0;
inline constexpr uint32_t kUtf8CodePage = 65001;

int utf8WideCharToMultiByte(uint32_t codePage, uint32_t flags, const char16_t* wide,
                            int wideLength, char* out, int outSize, const char* defaultChar,
                            int* usedDefault);

}  // namespace zu::dsc::osdep
