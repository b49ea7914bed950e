// SPDX-License-Identifier: MIT
#include "platform/dsc/Utf8Encoder.h"

#include <cerrno>
#include <climits>

namespace zu::dsc::osdep {

namespace {

// Converts UTF-16 to UTF-8 in one pass that either counts or writes. Surrogate pairs are joined
// into one code point, encode turns it into one to four bytes, and the running total becomes the
// result. A result of 0 always means failure, with the reason in errno, since empty input is
// refused and each code point yields at least one byte.
bool isHigh(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLow(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Encodes one code point into bytes; returns the byte count.
int encode(char32_t point, unsigned char* bytes) {
  if (point < 0x80) {
    bytes[0] = static_cast<unsigned char>(point);
    return 1;
  }
  if (point < 0x800) {
    // U+00E9 becomes C3 A9: 0xE9 >> 6 is 3, and the low six bits are 0x29.
    bytes[0] = static_cast<unsigned char>(0xC0 | (point >> 6));
    bytes[1] = static_cast<unsigned char>(0x80 | (point & 0x3F));
    return 2;
  }
  if (point < 0x10000) {
    bytes[0] = static_cast<unsigned char>(0xE0 | (point >> 12));
    bytes[1] = static_cast<unsigned char>(0x80 | ((point >> 6) & 0x3F));
    bytes[2] = static_cast<unsigned char>(0x80 | (point & 0x3F));
    return 3;
  }
  bytes[0] = static_cast<unsigned char>(0xF0 | (point >> 18));
  bytes[1] = static_cast<unsigned char>(0x80 | ((point >> 12) & 0x3F));
  bytes[2] = static_cast<unsigned char>(0x80 | ((point >> 6) & 0x3F));
  bytes[3] = static_cast<unsigned char>(0x80 | (point & 0x3F));
  return 4;
}

}  // namespace

int utf8WideCharToMultiByte(uint32_t codePage, uint32_t flags, const char16_t* wide,
                            int wideLength, char* out, int outSize, const char* defaultChar,
                            int* usedDefault) {
  if ((codePage != kDefaultCodePage && codePage != kUtf8CodePage) || flags != 0 ||
      defaultChar != nullptr || usedDefault != nullptr || wide == nullptr || outSize < 0 ||
      (outSize > 0 && out == nullptr)) {
    errno = EINVAL;
    return 0;
  }
  size_t length = 0;
  // A negative length means terminated input, and the count returned then includes the
  // terminator's byte.
  if (wideLength < 0) {
    while (wide[length] != 0) ++length;
    ++length;  // the terminator is converted too
  } else {
    length = static_cast<size_t>(wideLength);
  }
  if (length == 0) {
    errno = EINVAL;
    return 0;
  }
  long long total = 0;
  for (size_t i = 0; i < length; ++i) {
    char32_t point = wide[i];
    if (isHigh(wide[i]) && i + 1 < length && isLow(wide[i + 1])) {
      // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The extra step of i keeps the
      // low half from being read again as unpaired.
      point = 0x10000 + ((char32_t{wide[i]} - 0xD800) << 10) + (char32_t{wide[i + 1]} - 0xDC00);
      ++i;
    } else if (isHigh(wide[i]) || isLow(wide[i])) {
      point = 0xFFFD;
    }
    unsigned char bytes[4];
    const int count = encode(point, bytes);
    // A size of 0 asks only for the byte count, so nothing is written and out may be null.
    if (outSize > 0) {
      // Tested for the whole sequence before its first byte, so a character is never split; those
      // before it stay in the buffer.
      if (total + count > outSize) {
        errno = ERANGE;
        return 0;
      }
      for (int k = 0; k < count; ++k) out[total + k] = static_cast<char>(bytes[k]);
    }
    total += count;
    // Keeps the cast to int at the end exact; the total is wider so that it can pass the limit and
    // be noticed.
    if (total > INT_MAX) {
      errno = ERANGE;
      return 0;
    }
  }
  return static_cast<int>(total);
}

}  // namespace zu::dsc::osdep
