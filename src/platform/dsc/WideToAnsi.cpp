// SPDX-License-Identifier: MIT
#include "platform/dsc/WideToAnsi.h"

#include <cerrno>
#include <climits>
#include <cstring>

#include "platform/dsc/Exception.h"
#include "platform/dsc/Utf8Encoder.h"
#include "platform/dsc/WinError.h"

namespace zu::dsc::osdep {

namespace {

// Measures and converts wide text, through the table's conversion function when there is one and
// by a plain unit-to-byte copy otherwise. Callers use requiredSize first, then pass convert a
// buffer of that size. Both must choose the same branch, or the measured size would not match the
// bytes written.
constexpr const char* kSource = "dsc/osdep/WideToAnsi";

int lengthOf(const char16_t* begin, const char16_t* end) {
  const ptrdiff_t length = end - begin;
  // The conversion function takes its length as an int; a longer text would be cut by the cast.
  if (length > INT_MAX) {
    errno = ERANGE;
    throw WinError(kSource, 21);
  }
  return static_cast<int>(length);
}

}  // namespace

size_t WideToAnsi::requiredSize(const char16_t* begin, const char16_t* end,
                                const char* /*locale*/) const {
  // Empty text is answered here because a conversion result of 0 is taken as failure below.
  if (begin == end) return 0;
  // The fallback writes one byte for each unit, so the unit count is the size.
  if (table_.wideCharToMultiByte == nullptr) return static_cast<size_t>(end - begin);
  const int size = table_.wideCharToMultiByte(kDefaultCodePage, 0, begin, lengthOf(begin, end),
                                              nullptr, 0, nullptr, nullptr);
  if (size == 0) throw WinError(kSource, 34);
  return static_cast<size_t>(size);
}

size_t WideToAnsi::convert(const char16_t* begin, const char16_t* end, const char* locale,
                           char* outBegin, char*& outEnd) const {
  if (begin == end) {
    outEnd = outBegin;
    return 0;
  }
  if (table_.wideCharToMultiByte != nullptr) {
    const ptrdiff_t room = outEnd - outBegin;
    // No room would make the conversion report the size instead of converting.
    if (room <= 0) {
      // WinError reads errno when it is constructed, so it must be set before the throw.
      errno = ERANGE;
      throw WinError(kSource, 49);
    }
    const int written = table_.wideCharToMultiByte(
        kDefaultCodePage, 0, begin, lengthOf(begin, end), outBegin,
        room > INT_MAX ? INT_MAX : static_cast<int>(room), nullptr, nullptr);
    if (written == 0) throw WinError(kSource, 54);
    // outEnd comes in as the limit of the room and leaves as the end of the text; when a throw
    // happens it is unchanged.
    outEnd = outBegin + written;
    return static_cast<size_t>(written);
  }
  // The locale matters only in this fallback; a null one is accepted like "".
  if (locale != nullptr && *locale != '\0' && std::strcmp(locale, "US-ASCII") != 0) {
    throw exception::InvalidLocale(kSource, 59);
  }
  char* out = outBegin;
  for (const char16_t* unit = begin; unit != end; ++unit) {
    if (out == outEnd) {
      errno = ERANGE;
      throw WinError(kSource, 65);
    }
    *out++ = *unit < 0x100 ? static_cast<char>(*unit) : '?';
  }
  outEnd = out;
  return static_cast<size_t>(out - outBegin);
}

}  // namespace zu::dsc::osdep
