// SPDX-License-Identifier: MIT
// Failures of the exported functions read as text: the static sentence, the
// usage lines with their labels, and for _Wirebench the debug lines.
#include "zuVarnok.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "support/ExtendedErrorInfo.h"
#include "support/TempRoot.h"

namespace {

using zutest::extendedErrorInfo;

// Calls the exported C functions so that they fail and checks the text a caller would then read.
// The plain functions return a code and the text is fetched afterwards with extendedErrorInfo,
// while the _Wirebench variant writes its text into a buffer passed by the caller. Where
// registrations matter, a test puts them under the temporary root before it opens a session.
class LuaTranslationApi : public ::testing::Test {
 protected:
  zutest::TempRoot root;
};

TEST_F(LuaTranslationApi, ANullDriverIsDescribedByTheMessageTable) {
  ViSession handle = 0;
  ViInt32 count = 0;
  EXPECT_EQ(zuVarnok_OpenInstalledDevicesSession(nullptr, &handle, &count), -250206);
  const std::string text = extendedErrorInfo();
  EXPECT_EQ(text.rfind("The driver parameter is NULL.", 0), 0u) << text;
}

TEST_F(LuaTranslationApi, AnIndexOutOfRangeShowsTheLargestIndex) {
  root.copyFixture("registration/example");
  ViSession handle = 0;
  ViInt32 count = 0;
  // Fatal on failure, because the calls below need an open session.
  ASSERT_EQ(zuVarnok_OpenSupportedDevicesSession("exampleDmm", &handle, &count), 0);
  ASSERT_EQ(count, 3);
  ViInt32 value = 0;
  // Three devices have the indices 0 to 2, so index 5 is refused and the text names 2 as the
  // largest.
  EXPECT_EQ(zuVarnok_GetInstalledDeviceAttributeViInt32(handle, 5, ZUVARNOK_ATTR_PRODUCT_ID, &value), -250202);
  EXPECT_EQ(extendedErrorInfo(),
            "The device index is out of the range of valid device indices for this session.\n\nMax Index: 2");
  // The session is closed after the text has been compared, so the close cannot affect what was
  // read.
  zuVarnok_CloseInstalledDevicesSession(handle);
}

TEST_F(LuaTranslationApi, ARegistrationParseErrorListsWhereAndWhat) {
  root.write("system/shared/zuVarnok/bad.mir", "(driverRegistration ((version 1) (namesTo (x)) (products ())))");
  ViSession handle = 0;
  ViInt32 count = 0;
  EXPECT_EQ(zuVarnok_OpenSupportedDevicesSession("x", &handle, &count), ZUVARNOK_ERROR_REGISTRATION_SYNTAX);
  const std::string text = extendedErrorInfo();
  EXPECT_TRUE(std::regex_search(text, std::regex("\nLine Number: 1\nPosition in Line: [0-9]+\n"
                                                 "Bad Value: namesTo\nPossible Keywords: namesToMatch\n")))
      << text;
}

TEST_F(LuaTranslationApi, AWirebenchFailureAddsTheDebugLines) {
  char buffer[4096] = "";
  ViSession handle = 0;
  ViInt32 count = 0;
  EXPECT_EQ(zuVarnok_OpenSupportedDevicesSession_Wirebench(nullptr, &handle, &count, sizeof buffer, buffer),
            -250206);
  const std::string text = buffer;
  // A dot does not match a line break in this regex grammar, so (.|\n)* is what spans the usage
  // lines in between.
  EXPECT_TRUE(std::regex_search(text, std::regex("^The driver parameter is NULL\\.\n(.|\n)*"
                                                 "\nComponent: zuVarnok\nFile: [^\n]+\nLine: [0-9]+\n"
                                                 "rest_of_input_json: \\{[^\n]*\"error_constant\":\"-250206\"")))
      << text;
}

}  // namespace
