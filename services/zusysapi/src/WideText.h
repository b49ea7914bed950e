// SPDX-License-Identifier: MIT
// UTF-8 <-> UTF-16 for texts the service reads from files and hands out.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zusys {

// Strict: overlong forms, surrogates and values above U+10FFFF are refused.
std::optional<std::u16string> utf8ToUtf16(std::string_view text);

// Lenient: an unpaired surrogate becomes U+FFFD. A null text is "".
std::string utf16ToUtf8(const char16_t* text);

// A terminated copy allocated with malloc, for the caller to free; null
// when memory is out.
char16_t* mallocWide(std::u16string_view text);

}  // namespace zusys
