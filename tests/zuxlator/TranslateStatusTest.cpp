// SPDX-License-Identifier: MIT
#include "zuxlator/TranslateStatus.h"

#include <gtest/gtest.h>

#include <string>

#include "support/ContextText.h"
#include "support/TempRoot.h"
#include "XlatorTestSupport.h"

namespace {

// Checks how a failed status becomes text, and what is delivered when part of that translation
// fails. The fixture's tests place files below a temporary root where they need them, pass a JSON
// context through translate, and compare the returned text and the code left in the shared result.
// The last test needs neither files nor translators: it hands translateWithFallback a callback
// that fails on purpose and records the flags and context of each attempt.
constexpr unsigned kInfoFlags = 0x4000000B;

class TranslateStatus : public testing::Test {
 protected:
  std::string translate(const std::string& context, unsigned langAde, unsigned flags, int32_t code = -1,
                        const std::string& before = "") {
    const zuerr::Status status = zutest::statusWith(code, context);
    zuhtl::BasicString out(before, result);
    zuxlator::translateStatus(status, langAde, flags, &out, result);
    // Translation must leave the caller's status as it was, however many attempts it took.
    EXPECT_STREQ(status.contextText(), context.c_str());
    return std::string(out.view());
  }

  zutest::TempRoot root;
  zutest::StandInScripted standIn;
  zuerr::Status result;
};

TEST_F(TranslateStatus, SuccessGivesNoText) {
  EXPECT_EQ(translate("{}", 0, kInfoFlags, 0), "");
  EXPECT_EQ(result.code, 0);
}

TEST_F(TranslateStatus, UnknownTranslatorEndsWithTheStrippedStatus) {
  root.write("SYSTEM/errors/English/en.txt", zutest::explanationFile(-1, "caf\xE9 from the default"));
  EXPECT_EQ(translate("{\"translator\":\"other_xlator\",\"x\":1}", 0, kInfoFlags), "caf\xE9 from the default");
  EXPECT_EQ(result.code, 0);
  EXPECT_EQ(translate("{\"translator\":\"other_xlator\"}", 0, zuxlator::kFlagStatic), "caf\xC3\xA9 from the default");
}

TEST_F(TranslateStatus, LastFailureContextIsTheText) {
  // The directory holds no explanation file, so even the last attempt finds nothing and its own
  // failure becomes the text, after a blank line that sets it off from what was there.
  root.makeDirectory("SYSTEM/errors/English");
  const std::string text = translate("{\"translator\":\"other_xlator\"}", 0, kInfoFlags, -1, "before");
  EXPECT_EQ(result.code, -52006);
  EXPECT_EQ(text, "before\n\n" + std::string(result.contextText()));
  EXPECT_NE(text.find("couldn't find description for code"), std::string::npos);
}

TEST_F(TranslateStatus, NestedFailureRetriesWithoutNested) {
  // The nested error is the number 5, not an object. The retry drops it but still delivers both
  // the static and the dynamic part.
  EXPECT_EQ(translate("{\"translator\":\"mxlator_zuVarnok\",\"nested_error\":5,\"json1\":{\"dynamic\":[{\"key\":"
                      "\"A\",\"value\":\"x\"}]}}",
                      0, kInfoFlags),
            "static -1\n\nA: x");
  EXPECT_EQ(result.code, 0);
}

TEST_F(TranslateStatus, DynamicFailureRetriesStaticOnly) {
  // Here the item's value is the number 3 where the test above has a string, so the dynamic part
  // is lost too.
  EXPECT_EQ(translate("{\"translator\":\"mxlator_zuVarnok\",\"json1\":{\"dynamic\":[{\"key\":\"A\",\"value\":3}]}}", 0,
                      kInfoFlags),
            "static -1");
  EXPECT_EQ(result.code, 0);
}

TEST_F(TranslateStatus, InvalidLanguageDeliversOnlyTheFailure) {
  // This text could be found, yet must not appear: a bad language does not fall back to English.
  root.write("SYSTEM/errors/English/en.txt", zutest::explanationFile(-1, "english"));
  const std::string text = translate("{\"translator\":\"mxlator_zuVarnok\"}", 9, kInfoFlags);
  EXPECT_EQ(result.code, -52005);
  EXPECT_EQ(text, result.contextText());
  EXPECT_NE(text.find("\"invalid language\",\"lang\":9"), std::string::npos);
}

TEST_F(TranslateStatus, CodePageOfTheLanguage) {
  // The literal is split because the "a" after \xE7 is a hex digit and would be read as part of
  // the escape.
  root.write("SYSTEM/errors/French/fr.txt", zutest::explanationFile(-1, "fran\xE7" "ais"));
  EXPECT_EQ(translate("", zuxlator::kLangFrench, zuxlator::kFlagStatic | zuxlator::kFlagCodePage), "fran\xE7" "ais");
  EXPECT_EQ(translate("", zuxlator::kLangFrench, zuxlator::kFlagStatic), "fran\xC3\xA7" "ais");
  EXPECT_EQ(result.code, 0);
}

TEST(TranslateWithFallback, FourAttemptsWithNarrowingFlags) {
  // Static, so the lambda can use it without a capture; cleared first in case the test is repeated
  // in one process.
  static std::string calls;
  calls.clear();
  const auto failing = [](zuxlator::Session*, const zuerr::Status& status, unsigned, unsigned flags,
                          zuhtl::BasicString* out, zuerr::Status& result) {
    calls += std::to_string(flags) + ":" + zutest::withoutLocation(status.contextText()) + ";";
    // Leaves text behind before failing, to show below that output of a failed attempt is
    // discarded.
    out->append("partial", result);
    zuerr::setCode(result, -3);
  };
  const zuerr::Status status = zutest::statusWith(-1, "{\"translator\":\"x\"}");
  zuerr::Status result;
  zuhtl::BasicString out;
  zuxlator::translateWithFallback(status, result, nullptr, 0, 0x0F, failing, &out);
  EXPECT_EQ(calls,
            "15:{\"translator\":\"x\"};7:{\"translator\":\"x\"};1:{\"translator\":\"x\"};"
            "1:{\"error_constant\":\"statusin.code\"};");
  EXPECT_EQ(std::string(out.view()), "");
  calls.clear();
  zuerr::clear(result);
  // 0x06 has neither bit 8 nor bit 1, and the failure is not followed by a second attempt.
  zuxlator::translateWithFallback(status, result, nullptr, 0, 0x06, failing, &out);
  EXPECT_EQ(calls, "6:{\"translator\":\"x\"};");
}

}  // namespace
