// SPDX-License-Identifier: MIT
#include "platform/dsc/WideToAnsi.h"

#include <gtest/gtest.h>

#include <new>
#include <string>

#include "platform/dsc/Exception.h"
#include "platform/dsc/NarrowText.h"
#include "platform/dsc/WinError.h"

namespace {

using zu::dsc::NarrowText;
using zu::dsc::exception::InvalidLocale;
using zu::dsc::osdep::EmbeddedOsFunctions;
using zu::dsc::osdep::embeddedOsFunctions;
using zu::dsc::osdep::WideToAnsi;
using zu::dsc::osdep::WinError;

// Converts UTF-16 text to bytes along two paths and checks sizes, room and errors on both. With
// the default function table the result is UTF-8; with the conversion entry set to null,
// WideToAnsi falls back to one byte for each UTF-16 unit. kMixed separates the paths, since its
// characters need one, two and three bytes in UTF-8. NarrowText builds on the conversion and takes
// its memory from the table's allocator entries.
const std::u16string kMixed = u"A\u00E9\u4E2D";  // U+0041 U+00E9 U+4E2D

// Asks for the size first, converts into a buffer of that size and trims it to the count that
// convert returns.
std::string convertAll(const WideToAnsi& converter, const std::u16string& wide,
                       const char* locale = "") {
  std::string out(converter.requiredSize(wide.data(), wide.data() + wide.size(), locale), '\0');
  // convert takes the end of the room through this pointer and moves it to the end of what it
  // wrote, so it must be a variable and is checked against the returned count.
  char* end = out.data() + out.size();
  const size_t written =
      converter.convert(wide.data(), wide.data() + wide.size(), locale, out.data(), end);
  EXPECT_EQ(end, out.data() + written);
  out.resize(written);
  return out;
}

// The table of a system without the executive's conversion.
EmbeddedOsFunctions withoutConversion() {
  EmbeddedOsFunctions table = embeddedOsFunctions();
  table.wideCharToMultiByte = nullptr;
  return table;
}

TEST(WideToAnsiDefault, EncodesUtf8) {
  const WideToAnsi converter;
  EXPECT_EQ(convertAll(converter, kMixed), "A\xC3\xA9\xE4\xB8\xAD");
  EXPECT_EQ(convertAll(converter, u"\U0001F600"), "\xF0\x9F\x98\x80");  // surrogate pair
  // A high surrogate with no partner becomes U+FFFD, the bytes EF BF BD, and the unit after it is
  // still converted by itself.
  EXPECT_EQ(convertAll(converter, std::u16string(1, char16_t{0xD800}) + u"x"), "\xEF\xBF\xBDx");
  EXPECT_EQ(convertAll(converter, u""), "");
}

TEST(WideToAnsiDefault, TooLittleRoomThrowsWinError) {
  const WideToAnsi converter;
  // kMixed needs 1 + 2 + 3 = 6 bytes in UTF-8, so four are too few.
  char out[4];
  char* end = out + 4;
  EXPECT_THROW(converter.convert(kMixed.data(), kMixed.data() + kMixed.size(), "", out, end),
               WinError);
  // No room at all: the output end stays where it was.
  char* none = out;
  EXPECT_THROW(converter.convert(kMixed.data(), kMixed.data() + kMixed.size(), "", out, none),
               WinError);
  EXPECT_EQ(none, out);
}

TEST(WideToAnsiFallback, ConvertsByteWise) {
  const EmbeddedOsFunctions table = withoutConversion();
  const WideToAnsi converter(table);
  EXPECT_EQ(converter.requiredSize(kMixed.data(), kMixed.data() + kMixed.size(), ""), 3u);
  // U+00E9 fits a byte and is kept as E9, while U+4E2D does not and becomes a question mark.
  // Naming US-ASCII changes nothing, even though E9 lies outside ASCII.
  EXPECT_EQ(convertAll(converter, kMixed), "\x41\xE9?");
  EXPECT_EQ(convertAll(converter, kMixed, "US-ASCII"), "\x41\xE9?");
}

TEST(WideToAnsiFallback, ThrowsAfterFillingTheRoom) {
  const EmbeddedOsFunctions table = withoutConversion();
  const WideToAnsi converter(table);
  // The third byte is a guard behind the room of two: the fallback writes what fits before it
  // throws, but must not touch this one.
  char out[3] = {0, 0, 'z'};
  char* end = out + 2;
  EXPECT_THROW(converter.convert(kMixed.data(), kMixed.data() + kMixed.size(), "", out, end),
               WinError);
  EXPECT_EQ(out[0], '\x41');
  EXPECT_EQ(out[1], '\xE9');
  EXPECT_EQ(out[2], 'z');
}

TEST(WideToAnsiFallback, AcceptsOnlyEmptyOrExactUsAscii) {
  const EmbeddedOsFunctions table = withoutConversion();
  const WideToAnsi converter(table);
  for (const char* locale : {"us-ascii", "C", "en_US.UTF-8"}) {
    SCOPED_TRACE(locale);
    // Eight bytes are plenty for three units, so the exception can come from the locale alone and
    // not from lack of room.
    char out[8];
    char* end = out + sizeof out;
    EXPECT_THROW(converter.convert(kMixed.data(), kMixed.data() + kMixed.size(), locale, out, end),
                 InvalidLocale);
  }
}

TEST(NarrowText, TerminatesAndUsesTheTableAllocator) {
  const NarrowText text(kMixed.c_str());
  EXPECT_EQ(text.view(), "A\xC3\xA9\xE4\xB8\xAD");
  EXPECT_EQ(text.c_str()[text.size()], '\0');
  const NarrowText empty(u"");
  EXPECT_STREQ(empty.c_str(), "");

  // The table is copied, so clearing its entries leaves the one other code uses unchanged.
  EmbeddedOsFunctions noAllocator = embeddedOsFunctions();
  noAllocator.mallocEntry = nullptr;
  noAllocator.reallocEntry = nullptr;
  noAllocator.freeEntry = nullptr;
  EXPECT_THROW(NarrowText(kMixed.data(), kMixed.data() + kMixed.size(), noAllocator),
               std::bad_alloc);
  EXPECT_THROW(noAllocator.reallocate(nullptr, 4), std::bad_alloc);
  // A request for zero bytes from a null pointer needs no allocator and gives null, where four
  // bytes throw.
  EXPECT_EQ(noAllocator.reallocate(nullptr, 0), nullptr);
}

}  // namespace
