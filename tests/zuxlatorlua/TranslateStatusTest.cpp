// SPDX-License-Identifier: MIT
// Statuses raised the way the library raises them, turned into text by the
// translation entry with the scripted translator.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "platform/BasicString.h"
#include "support/TempRoot.h"
#include "zuerr/Failure.h"
#include "zuxlator/TranslateStatus.h"

namespace {

// Builds failures by hand with a code, a source place and usage values, passes their status
// through the translation entry and checks the text that comes out. The helper translate makes one
// request and demands that it succeeds, while the loop test calls the entry directly because some
// of its requests are meant to fail. The two flag words decide whether the debug lines follow the
// sentence and the usage lines.
constexpr unsigned kGetExtendedErrorInfoFlags = 0x4000000B;
// Differs from the word above in one bit, 0x4: 0xB is 1011 and 0xF is 1111.
constexpr unsigned kWirebenchFlags = 0x4000000F;

std::string translate(zuerr::Failure& failure, unsigned langAde, unsigned flags) {
  zuhtl::BasicString out;
  zuerr::Status result;
  zuxlator::translateStatus(failure.status(), langAde, flags, &out, result);
  // A non-fatal check, so the text is still returned and the caller's comparison is reported as
  // well.
  EXPECT_EQ(result.code, 0) << result.contextText();
  // Copied into a std::string because the view points into out, which ends with this function.
  return std::string(out.view());
}

class LuaTranslateStatus : public ::testing::Test {
 protected:
  zutest::TempRoot root_;
};

TEST_F(LuaTranslateStatus, SentenceThenLabelledUsageLines) {
  zuerr::Failure maxIndex(-250202, "-250202", {"atat\\ErrorHandler", 7});
  maxIndex.usage("Max Index", 2u);
  zuerr::Failure attribute(-250203, "errorAttributeNotFound", {"atat\\AttributeRegistry", 9});
  attribute.attributeKey(19, "1");
  zuerr::Failure badValue(-250206, "-250206", {"api\\zuVarnok", 3});
  badValue.usage("kUsageTypeBadValue", "driver");
  // The rows hold addresses, so the failures above have to outlive the loop. Attribute key 19 is
  // expected as eight hexadecimal digits, 0x00000013.
  const struct {
    zuerr::Failure* failure;
    unsigned langAde;
    const char* expected;
  } cases[] = {
      {&maxIndex, 0, "The device index is out of the range of valid device indices for this session.\n\nMax Index: 2"},
      {&attribute, 0,
       "The attribute ID does not refer to a valid ZU-VARNOK attribute, or the attribute contains a value that "
       "is the wrong datatype for this function call.\n\nRefer to the documentation for the complete list of "
       "supported attributes and their datatypes.\n\nProperty: 0x00000013\nChannel Name: 1"},
      {&badValue, 1, "The driver parameter is NULL.\n\nBad Value: driver"},
  };
  for (const auto& c : cases) EXPECT_EQ(translate(*c.failure, c.langAde, kGetExtendedErrorInfoFlags), c.expected);
}

TEST_F(LuaTranslateStatus, WirebenchFlagsAddTheDebugLines) {
  zuerr::Failure failure(-250202, "-250202", {"atat\\ErrorHandler", 7});
  failure.usage("Max Index", 2u);
  const std::string text = translate(failure, 0, kWirebenchFlags);
  // regex_match must cover the whole text, so extra lines fail too. The two JSON members are
  // accepted in either order, as the encoder does not fix it.
  EXPECT_TRUE(std::regex_match(
      text, std::regex("The device index is out of the range of valid device indices for this session\\.\n\n"
                       "Max Index: 2\n\nComponent: zuVarnok\nFile: atat\\\\ErrorHandler\nLine: 7\n"
                       "rest_of_input_json: \\{(\"error_constant\":\"-250202\",\"translator\":\"mxlator_zuVarnok\"|"
                       "\"translator\":\"mxlator_zuVarnok\",\"error_constant\":\"-250202\")\\}")))
      << text;
}

// Run under LeakSanitizer: every request builds and closes its own state.
TEST_F(LuaTranslateStatus, AThousandTranslationsLeaveNothingBehind) {
  zuerr::Failure described(-250202, "-250202", {"atat\\ErrorHandler", 7});
  described.usage("Max Index", 2u);
  zuerr::Failure unknown(-1, "x", {"f", 1});
  // The remainders by 2 and by 5 combine over ten rounds: i = 0 is the described failure in
  // language 9, i = 5 the unknown one in language 9, and the other rounds use language 0 with
  // both.
  for (int i = 0; i < 1000; ++i) {
    zuhtl::BasicString out;
    zuerr::Status result;
    // Language 9 fails in the translator and in the delivery.
    zuxlator::translateStatus(i % 2 == 0 ? described.status() : unknown.status(), i % 5 == 0 ? 9 : 0,
                              kWirebenchFlags, &out, result);
    // The result status is not checked, since failing requests are part of the mix; even those
    // must leave some text.
    ASSERT_FALSE(out.empty());
  }
}

}  // namespace
