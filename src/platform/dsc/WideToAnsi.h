// SPDX-License-Identifier: MIT
#pragma once
// Wide (UTF-16) to 8-bit text. With the executive's conversion the result
// is in the system's default code page (UTF-8); without it each unit below
// 0x100 becomes its byte and any other '?'.
#include <cstddef>

#include "platform/dsc/EmbeddedOsFunctions.h"

namespace zu::dsc::osdep {

class WideToAnsi {
 public:
  explicit WideToAnsi(const EmbeddedOsFunctions& table = embeddedOsFunctions()) : table_(table) {}

  // Bytes the text needs, without terminator. Throws WinError.
  size_t requiredSize(const char16_t* begin, const char16_t* end, const char* locale) const;

  // Converts into [outBegin, outEnd) and moves outEnd past the last byte.
  // Throws WinError when the room or the conversion fails, InvalidLocale
  // for a locale other than "" or "US-ASCII" in the fallback.
  size_t convert(const char16_t* begin, const char16_t* end, const char* locale, char* outBegin,
                 char*& outEnd) const;

 private:
  const EmbeddedOsFunctions& table_;
};

}  // namespace zu::dsc::osdep
