// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>

#include "support/ContextText.h"
#include "support/TempRoot.h"
#include "XlatorTestSupport.h"
#include "zuxlator/Session.h"
#include "zuxlator/Xlator.h"

namespace {

// Asks the default translator for descriptions of error codes, with explanation files written
// below a temporary root. A lookup tries the directory of the requested language, then the errors
// directory itself, and repeats this for English if there is no result. The status belongs to the
// fixture, so a final code of 0 speaks for all the calls a test made.
class DefaultTranslator : public testing::Test {
 protected:
  std::string describe(int32_t code, uint32_t langAde) {
    zuxlator::Xlator* xlator = zuxlator::defaultXlator();
    char* text = xlator->getStaticDesc(xlator, code, langAde, &zuxlator::standardAllocator, nullptr, &status);
    // The text is copied before it is freed. "<null>" keeps a missing description apart from an
    // empty one.
    std::string result = text != nullptr ? text : "<null>";
    zuxlator::freeDescription(text);
    return result;
  }
  std::string failure() const { return zutest::withoutLocation(status.contextText()); }

  zutest::TempRoot root;
  zuerr::Status status;
};

TEST_F(DefaultTranslator, RequestedLanguageInItsCodePage) {
  root.write("SYSTEM/errors/English/en.txt", zutest::explanationFile(6, "six"));
  root.write("SYSTEM/errors/French/fr.txt", zutest::explanationFile(6, "six en fran\xE7" "ais"));
  root.write("SYSTEM/errors/Japanese/ja.txt", zutest::explanationFile(6, "\x82\xA0"));
  EXPECT_EQ(describe(6, zuxlator::kLangFrench), "six en fran\xC3\xA7" "ais");
  EXPECT_EQ(describe(6, zuxlator::kLangJapanese), "\xE3\x81\x82");
  EXPECT_EQ(status.code, 0) << status.contextText();
}

TEST_F(DefaultTranslator, FallsBackToEnglishInCodePage1252) {
  root.write("SYSTEM/errors/English/en.txt", zutest::explanationFile(5, "caf\xE9"));
  root.makeDirectory("SYSTEM/errors/Japanese");
  // No Japanese description: English, read as 1252, not as 932.
  EXPECT_EQ(describe(5, zuxlator::kLangJapanese), "caf\xC3\xA9");
  // No German directory at all: the failure is dropped for the retry.
  EXPECT_EQ(describe(5, zuxlator::kLangGerman), "caf\xC3\xA9");
  EXPECT_EQ(status.code, 0) << status.contextText();
}

TEST_F(DefaultTranslator, ErrorsDirectoryItselfAfterTheLanguage) {
  root.write("SYSTEM/Errors/base.txt", zutest::explanationFile(5, "base"));
  // English has to exist, though empty: a missing language directory is a failure and would end
  // the lookup before the errors directory is read.
  root.makeDirectory("SYSTEM/Errors/English");
  EXPECT_EQ(describe(5, 0), "base");
}

TEST_F(DefaultTranslator, DescribedNowhere) {
  root.makeDirectory("SYSTEM/errors/English");
  root.makeDirectory("SYSTEM/errors/Korean");
  // Korean was asked for, but the report says language 0 because the English retry came last. The
  // 3 packed beside the language is carried over to it.
  EXPECT_EQ(describe(-77, zuxlator::makeLangAde(zuxlator::kLangKorean, 3)), "<null>");
  EXPECT_EQ(status.code, -52006);
  EXPECT_EQ(failure(),
            "{\"error_constant\":\"zuapalerr_resourceNotFound\",\"zuxlator_debug\":{\"zuxlator_defaultTranslator\":"
            "\"couldn't find description for code\",\"code\":-77,\"lang\":0,\"ade\":3}}");
}

// Neither language directory exists here, and the path reported is that of the retry.
TEST_F(DefaultTranslator, EnglishFailureIsReported) {
  EXPECT_EQ(describe(5, zuxlator::kLangFrench), "<null>");
  EXPECT_EQ(status.code, -52006);
  // The directory a user of this machine can look for.
  const std::string native = (root / "SYSTEM/errors/English").string();
  EXPECT_NE(failure().find("\"path\":\"" + native + "\""), std::string::npos) << failure();
}

}  // namespace
