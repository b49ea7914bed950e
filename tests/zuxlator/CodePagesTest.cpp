// SPDX-License-Identifier: MIT
#include "zuxlator/CodePages.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <optional>
#include <string>

#include "platform/BasicString.h"
#include "zuerr/Status.h"

namespace {

// Converts text between UTF-8 and the code page named by a selector, with mbsToUtf8 and utf8ToMbs,
// which append to a BasicString and report through a Status. Table rows check single texts in
// either direction. A loop then sends the bytes 1 to 255 there and back, with the platform's iconv
// as the reference. The remaining tests cover null text, a status that already holds an error, and
// the step from language to selector to code page.
struct ConversionCase {
  const char* name;
  bool toUtf8;
  uint32_t selector;
  std::string input;
  std::string output;  // appended after "<"
  int32_t code;
};

class Conversion : public testing::TestWithParam<ConversionCase> {};

TEST_P(Conversion, AppendsOrFails) {
  const ConversionCase& c = GetParam();
  zuerr::Status status;
  // The "<" already in the buffer shows that a conversion adds to it and does not replace it. A
  // failed one must leave it alone: for "a\x82" even the good "a" before the cut character is not
  // kept.
  zuhtl::BasicString out("<", status);
  if (c.toUtf8) {
    zuxlator::mbsToUtf8(c.input.c_str(), c.selector, &out, status);
  } else {
    zuxlator::utf8ToMbs(c.input.c_str(), c.selector, &out, status);
  }
  EXPECT_EQ(status.code, c.code);
  EXPECT_EQ(std::string(out.view()), "<" + c.output);
  if (c.code != 0) {
    // Both directions report the same file text, so only the line tells them apart. No row fails
    // on the way from UTF-8, so only 33 gets compared.
    const std::string line = c.toUtf8 ? "33" : "56";
    EXPECT_STREQ(status.contextText(),
                 ("{\"error_constant\":\"err\",\"file\":\"zusstutf8\\\\mbsToUtf8\",\"line\":" + line +
                  ",\"component\":\"zuVarnok\"}")
                     .c_str());
  }
}

// Bad input is treated differently by direction. A cut Shift-JIS character on the way to UTF-8
// fails with -52027, while bad UTF-8 on the way out keeps code 0 and puts in '?'. For example E6
// 97 before "x" is the valid start of one sequence and gives a single '?', but C0 can start
// nothing valid, so C0 80 gives two.
INSTANTIATE_TEST_SUITE_P(
    Cases, Conversion,
    testing::Values(
        ConversionCase{"AsciiToUtf8", true, 4, "plain text", "plain text", 0},
        ConversionCase{"EmptyToUtf8", true, 1, "", "", 0},
        ConversionCase{"Latin1252ToUtf8", true, 1, "caf\xE9", "caf\xC3\xA9", 0},
        ConversionCase{"EuroSign1252ToUtf8", true, 2, "\x80", "\xE2\x82\xAC", 0},
        ConversionCase{"ShiftJisToUtf8", true, 4, "\x82\xA0", "\xE3\x81\x82", 0},
        ConversionCase{"CutShiftJisFails", true, 4, "a\x82", "", -52027},
        ConversionCase{"AsciiFromUtf8AnySelector", false, 0, "plain text", "plain text", 0},
        ConversionCase{"Utf8To1252", false, 1, "caf\xC3\xA9", "caf\xE9", 0},
        ConversionCase{"Utf8ToGbk", false, 6, "\xE4\xB8\xAD", "\xD6\xD0", 0},
        ConversionCase{"UnmappableBecomesQuestionMark", false, 1, "a\xE6\x97\xA5z", "a?z", 0},
        ConversionCase{"FourByteUnmappable", false, 1, "\xF0\x9F\x98\x80!", "?!", 0},
        // Each stretch that is not UTF-8 becomes one '?' (the longest start
        // of a sequence that could still have been valid, else one byte),
        // as Python's "replace" decoding counts them.
        ConversionCase{"OverlongNulBecomesQuestionMarks", false, 1, "\xC0\x80", "??", 0},
        ConversionCase{"OverlongThreeByteBecomesQuestionMarks", false, 1, "\xE0\x80\xAF", "???", 0},
        ConversionCase{"SurrogateBecomesQuestionMarks", false, 1, "\xED\xA0\x80", "???", 0},
        ConversionCase{"AboveUnicodeBecomesQuestionMarks", false, 1, "\xF4\x90\x80\x80", "????", 0},
        ConversionCase{"CutSequenceBecomesAQuestionMark", false, 1, "ab\xC3", "ab?", 0},
        ConversionCase{"CutThreeByteBecomesOneQuestionMark", false, 1, "\xE6\x97x", "?x", 0},
        ConversionCase{"LoneContinuationBecomesAQuestionMark", false, 1, "\x80", "?", 0},
        ConversionCase{"FiveByteLeadBecomesQuestionMarks", false, 1, "\xF8\x88\x80\x80\x80", "?????", 0},
        ConversionCase{"BadContinuationBecomesAQuestionMark", false, 1, "\xC3\x28", "?(", 0},
        ConversionCase{"Latin1ByteAmongUtf8", false, 1, "caf\xE9 \xC3\xA9", "caf? \xE9", 0},
        ConversionCase{"StrayByteTowardsGbk", false, 6, "\xFF\xE4\xB8\xAD", "?\xD6\xD0", 0},
        // Code page 1252's five undefined bytes are their C1 controls there only.
        ConversionCase{"UndefinedByteOf1252ToUtf8", true, 3, "a\x8D", "a\xC2\x8D", 0},
        ConversionCase{"C1ControlTo1252", false, 2, "\xC2\x90\xC2\x9D", "\x90\x9D", 0},
        ConversionCase{"OtherC1ControlTo1252IsUnmappable", false, 1, "\xC2\x85", "?", 0},
        ConversionCase{"C1ControlToShiftJisIsUnmappable", false, 4, "\xC2\x81", "?", 0}),
    [](const testing::TestParamInfo<ConversionCase>& info) { return info.param.name; });

// iconv's own CP1252 is the oracle for the 251 bytes it defines; the other
// five come back as U+0081, U+008D, U+008F, U+0090 and U+009D.
std::optional<std::string> iconv1252ToUtf8(unsigned char byte) {
  iconv_t converter = ::iconv_open("UTF-8", "CP1252");
  // iconv_open reports failure as -1 cast to its handle type, not as null.
  EXPECT_NE(converter, reinterpret_cast<iconv_t>(-1));
  char in[1] = {static_cast<char>(byte)};
  // A character of code page 1252 takes at most three bytes in UTF-8, so lack of room can't be why
  // iconv fails.
  char out[8];
  char* src = in;
  char* dst = out;
  size_t inLeft = 1;
  size_t outLeft = sizeof out;
  const size_t result = ::iconv(converter, &src, &inLeft, &dst, &outLeft);
  ::iconv_close(converter);
  // With the room assured, -1 here means that CP1252 doesn't define the byte.
  if (result == static_cast<size_t>(-1)) return std::nullopt;
  // iconv moves dst past what it wrote, so the distance is the length: 3 for byte 0x80, the euro
  // sign.
  return std::string(out, static_cast<size_t>(dst - out));
}

TEST(CodePages, EveryByteOf1252RoundTrips) {
  std::string undefined;
  std::string all;
  // Starts at 1 because the text is passed as a C string, which a zero byte would end.
  for (int value = 1; value < 256; ++value) {
    const auto byte = static_cast<unsigned char>(value);
    const std::string single(1, static_cast<char>(byte));
    all += single;
    zuerr::Status status;
    zuhtl::BasicString utf8;
    zuxlator::mbsToUtf8(single.c_str(), 1, &utf8, status);
    ASSERT_EQ(status.code, 0) << value;
    const std::optional<std::string> defined = iconv1252ToUtf8(byte);
    if (!defined) undefined += single;
    // U+0080 to U+00BF are written in UTF-8 as C2 followed by the same byte, so an undefined 0x81
    // is expected as C2 81.
    EXPECT_EQ(std::string(utf8.view()), defined.value_or("\xC2" + single)) << value;
    zuhtl::BasicString back;
    zuxlator::utf8ToMbs(utf8.c_str(), 1, &back, status);
    EXPECT_EQ(status.code, 0) << value;
    EXPECT_EQ(std::string(back.view()), single) << value;
  }
  // The loop runs upwards, so the undefined bytes were gathered in ascending order.
  EXPECT_EQ(undefined, "\x81\x8D\x8F\x90\x9D");

  zuerr::Status status;
  zuhtl::BasicString utf8;
  // The same bytes once more as one text of 255, now with selector 2, which also means code page
  // 1252.
  zuxlator::mbsToUtf8(all.c_str(), 2, &utf8, status);
  zuhtl::BasicString back;
  zuxlator::utf8ToMbs(utf8.c_str(), 2, &back, status);
  EXPECT_EQ(status.code, 0);
  EXPECT_EQ(std::string(back.view()), all);
}

TEST(CodePages, NullTextAppendsNothing) {
  zuerr::Status status;
  zuhtl::BasicString out;
  zuxlator::mbsToUtf8(nullptr, 1, &out, status);
  zuxlator::utf8ToMbs(nullptr, 1, &out, status);
  EXPECT_EQ(status.code, 0);
  EXPECT_TRUE(out.empty());
}

TEST(CodePages, EarlierErrorStopsConversion) {
  zuerr::Status status(-7);
  zuhtl::BasicString out;
  zuxlator::mbsToUtf8("abc", 1, &out, status);
  zuxlator::utf8ToMbs("\xC0\x80", 1, &out, status);
  EXPECT_EQ(status.code, -7);
  EXPECT_TRUE(out.empty());
}

TEST(CodePages, SelectorsAndCodePages) {
  // Indexed by language. The first three share a code page yet keep selectors of their own, 1 to
  // 3.
  const uint32_t pages[] = {1252, 1252, 1252, 932, 949, 936};
  zuerr::Status status;
  for (uint32_t lang = 0; lang < 6; ++lang) {
    const uint32_t selector = zuxlator::codePageSelector(lang, status);
    EXPECT_EQ(selector, lang + 1);
    EXPECT_EQ(zuxlator::codePageOf(selector), pages[lang]);
  }
  EXPECT_EQ(status.code, 0);
  // An unknown language sets the error but still returns selector 1, which stands for code page
  // 1252.
  EXPECT_EQ(zuxlator::codePageSelector(9, status), 1u);
  EXPECT_EQ(status.code, -52005);
  EXPECT_STREQ(status.contextText(),
               "{\"error_constant\":\"zuapalerr_invalidParameter\",\"file\":\"zuxlator\\\\utils_mbs\",\"line\":26,"
               "\"component\":\"zuVarnok\",\"zuxlator_debug\":{\"wberrorsparser\":\"invalid language\",\"lang\":9}}");
}

}  // namespace
