// SPDX-License-Identifier: MIT
// The error-text frames with failures of codes no translator knows.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "api/ErrorText.h"
#include "api/Frame.h"
#include "api/WirebenchFrame.h"
#include "atat/ErrorStore.h"
#include "support/TempRoot.h"
#include "zuerr/Failure.h"
#include "zuxlator/TranslateStatus.h"

namespace {

// Sends a failure that has no translator section through the Wirebench frame, through the plain
// frame and the stored-error export, and straight into translateStatus. In each case the text must
// come from explanation files that the fixture writes under a temporary root before the test body
// runs. This code ties the two together: it is raised with the failure and written into the files.
constexpr int32_t kForeignCode = -123456;

std::string explanation(int32_t code, const std::string& text) {
  return "<?xml version=\"1.0\">\n<zudocument>\n<zuerror code=\"" + std::to_string(code) + "\">\n" + text +
         "\n</zuerror>\n</zudocument>\n";
}

// A failure without a translator section, as platform conversions make.
ViStatus raiseForeign(zuvarnok::VarnokErrorHandler&) {
  // raise() leaves by an exception, so no ViStatus is returned.
  zuerr::Failure(kForeignCode, "foreign", {"tests/foreign", 1}, nullptr).raise();
}

class ForeignFailure : public testing::Test {
 protected:
  void SetUp() override {
    root.write("SYSTEM/errors/English/en.txt", explanation(kForeignCode, "Described in caf\xE9 English."));
    // The literals are split because a hex escape takes every hex digit that follows: the c of
    // "crit" and the a of "ais" would become part of it.
    root.write("SYSTEM/errors/French/fr.txt", explanation(kForeignCode, "D\xE9" "crit en fran\xE7" "ais."));
  }
  zutest::TempRoot root;
};

TEST_F(ForeignFailure, WirebenchFrameDescribesFromTheExplanationFiles) {
  char buffer[128];
  std::memset(buffer, 'X', sizeof buffer);
  EXPECT_EQ(zuvarnok::api::wirebenchFrame(sizeof buffer, buffer, raiseForeign), kForeignCode);
  // The single byte E9 comes back as it stood in the file.
  EXPECT_STREQ(buffer, "Described in caf\xE9 English.");
  zuerr::Status stored;
  atat::ErrorStore::instance().retrieve(stored);
  EXPECT_EQ(stored.code, 0);
}

TEST_F(ForeignFailure, ExtendedInfoDescribesTheStoredForeignFailure) {
  // The plain frame has no buffer and keeps the failure in the store, from which the export below
  // describes it.
  EXPECT_EQ(zuvarnok::api::plainFrame(raiseForeign), kForeignCode);
  char buffer[128];
  EXPECT_EQ(zuVarnok_GetExtendedErrorInfo(sizeof buffer, buffer), kForeignCode);
  EXPECT_STREQ(buffer, "Described in caf\xE9 English.");
}

TEST_F(ForeignFailure, RequestedLanguageOrElseEnglish) {
  zuerr::Failure failure(kForeignCode, "foreign", {"tests/foreign", 1}, nullptr);
  zuerr::Status status;
  zuerr::merge(status, failure.status());
  const struct {
    uint32_t lang;
    const char* text;
  } cases[] = {{1, "D\xE9" "crit en fran\xE7" "ais."}, {2, "Described in caf\xE9 English."},
               {0, "Described in caf\xE9 English."}};
  // Only English and French files exist here, so 2 and 0 both end at the English text.
  for (const auto& c : cases) {
    zuhtl::BasicString out;
    zuerr::Status result;
    zuxlator::translateStatus(status, c.lang, zuvarnok::api::kExtendedInfoFlags, &out, result);
    // result tells how the translation itself went and is separate from the status being
    // described.
    EXPECT_EQ(result.code, 0) << result.contextText();
    EXPECT_EQ(std::string(out.view()), c.text) << c.lang;
  }
}

}  // namespace
