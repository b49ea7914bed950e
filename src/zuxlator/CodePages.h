// SPDX-License-Identifier: MIT
#pragma once
// Conversions between UTF-8 and the code page of a language.
#include <cstdint>

#include "platform/BasicString.h"
#include "zuerr/Status.h"

namespace zuxlator {

inline constexpr int32_t kConversionFailed = -52027;

// Languages 0-5 give selectors 1-6; any other records -52005 and gives 1.
uint32_t codePageSelector(uint32_t lang, zuerr::Status& status);
// The Windows code page of a selector (1252, 932, 949, 936); 0 for none.
uint32_t codePageOf(uint32_t selector);

// Append the converted text to out. A null or empty text appends nothing;
// an all-ASCII text is appended unchanged. In code page 1252 every byte
// converts: 81, 8D, 8F, 90 and 9D are U+0081, U+008D, U+008F, U+0090 and
// U+009D, both ways, as on the target.
void mbsToUtf8(const char* text, uint32_t selector, zuhtl::BasicString* out, zuerr::Status& status);
// Unmappable characters become '?', as the target's conversion without
// best-fit mapping does, and so does each stretch that is not UTF-8 (a
// stray byte of a context value), so the rest of the text survives.
void utf8ToMbs(const char* text, uint32_t selector, zuhtl::BasicString* out, zuerr::Status& status);

// True when text is strict UTF-8 (shortest forms, no surrogates, at most
// U+10FFFF).
bool isStrictUtf8(const char* text, size_t length);

}  // namespace zuxlator
