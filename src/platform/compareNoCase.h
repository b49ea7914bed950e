// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

namespace zuhtl {

// Compares two UTF-8 texts after Unicode full case folding (statuses C and F)
// of the Latin, Roman-numeral, circled, ligature and fullwidth ranges; every
// other code point compares as it is. Returns -1, 0 or 1.
int32_t compareNoCase(const char* a, const char* b);

// The same for texts given as [begin, end); bytes 0 inside count as U+0000.
int32_t compareNoCase(const char* aBegin, const char* aEnd, const char* bBegin, const char* bEnd);

// A hash of [begin, end) after the same folding: texts that compareNoCase
// finds equal hash alike, so a hash index gives exactly its equality.
uint64_t hashNoCase(const char* begin, const char* end);
uint64_t hashNoCase(const char* text);

}  // namespace zuhtl
