#include "zuxlator/CodePages.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/BasicString.h"
#include "zuerr/Status.h"

namespace {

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
  zuhtl::BasicString out("<", status);
  if (c.toUtf8) {
    zuxlator::mbsToUtf8(c.input.c_str(), c.selector, &out, status);
  } else {
    zuxlator::utf8ToMbs(c.input.c_str(), c.selector, &out, status);
  }
  EXPECT_EQ(status.code, c.code);
  EXPECT_EQ(std::string(out.view()), "<" + c.output);
  if (c.code != 0) {
    const std::string line = c.toUtf8 ? "33" : "56";
    EXPECT_STREQ(status.contextText(),
                 ("{\"error_constant\":\"err\",\"file\":\"zusstutf8\\\\mbsToUtf8\",\"line\":" + line +
                  ",\"component\":\"zuVarnok\"}")
                     .c_str());
  }
}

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
        ConversionCase{"OverlongNulFails", false, 1, "\xC0\x80", "", -52027},
        ConversionCase{"OverlongThreeByteFails", false, 1, "\xE0\x80\xAF", "", -52027},
        ConversionCase{"SurrogateFails", false, 1, "\xED\xA0\x80", "", -52027},
        ConversionCase{"AboveUnicodeFails", false, 1, "\xF4\x90\x80\x80", "", -52027},
        ConversionCase{"CutSequenceFails", false, 1, "ab\xC3", "", -52027},
        ConversionCase{"LoneContinuationFails", false, 1, "\x80", "", -52027},
        ConversionCase{"FiveByteLeadFails", false, 1, "\xF8\x88\x80\x80\x80", "", -52027},
        ConversionCase{"BadContinuationFails", false, 1, "\xC3\x28", "", -52027}),
    [](const testing::TestParamInfo<ConversionCase>& info) { return info.param.name; });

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
  const uint32_t pages[] = {1252, 1252, 1252, 932, 949, 936};
  zuerr::Status status;
  for (uint32_t lang = 0; lang < 6; ++lang) {
    const uint32_t selector = zuxlator::codePageSelector(lang, status);
    EXPECT_EQ(selector, lang + 1);
    EXPECT_EQ(zuxlator::codePageOf(selector), pages[lang]);
  }
  EXPECT_EQ(status.code, 0);
  EXPECT_EQ(zuxlator::codePageSelector(9, status), 1u);
  EXPECT_EQ(status.code, -52005);
  EXPECT_STREQ(status.contextText(),
               "{\"error_constant\":\"zuapalerr_invalidParameter\",\"file\":\"zuxlator\\\\utils_mbs\",\"line\":26,"
               "\"component\":\"zuVarnok\",\"zuxlator_debug\":{\"wberrorsparser\":\"invalid language\",\"lang\":9}}");
}

}  // namespace
