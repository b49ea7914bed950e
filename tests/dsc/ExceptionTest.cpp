// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <string>

#include "platform/dsc/Exception.h"
#include "platform/dsc/SafeInteger.h"
#include "platform/dsc/WinError.h"

namespace {

using zu::dsc::exception::Exception;
using zu::dsc::exception::InvalidLocale;
using zu::dsc::exception::OutOfRange;
using zu::dsc::osdep::OSException;
using zu::dsc::osdep::WinError;

// Checks how the exception classes turn system error numbers into codes, which text they report,
// and when the checked integer helpers throw. WinError maps a system number to a code and keeps
// the number itself readable, with 42 as the result for numbers such as 1, 122 and 0xFFFFFFFF. The
// other classes are read through their bases, as a catch clause would see them.
TEST(WinError, MapsSystemErrorNumbers) {
  const struct {
    uint32_t system;
    int32_t code;
  } cases[] = {
      {0, 0},    {2, 7},   {3, 7},   {15, 7},  {4, 11}, {5, static_cast<int32_t>(0x80070005u)},
      {6, 1},    {87, 1},  {8, 2},   {14, 2},  {11, 23}, {16, 8},
      {19, 8},   {32, 8},  {33, 8},  {20, 37}, {23, -508}, {38, 4},
      {39, 9},   {80, -98}, {1, 42}, {122, 42}, {0xFFFFFFFFu, 42},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.system);
    const WinError error(c.system, "f", 1);
    EXPECT_EQ(error.errorCode(), c.code);
    EXPECT_EQ(error.osError(), c.system);
  }
}

TEST(WinError, TakesTheLastErrorWhenMade) {
  // A WinError made without arguments reads errno, so the value is set directly before it, with no
  // call between that could change it. 87 maps to 1, as in the table above.
  errno = 87;
  const WinError error;
  EXPECT_EQ(error.osError(), 87u);
  EXPECT_EQ(error.errorCode(), 1);
  EXPECT_STREQ(error.what(), "Unknown error");
}

TEST(DscExceptions, ReportTextAndCodeThroughTheBase) {
  const Exception base("f.cpp", 3);
  const OutOfRange outOfRange;
  const InvalidLocale invalidLocale;
  const OSException plain;
  // System number 5 becomes 0x80070005 in a WinError, but an OSException keeps the code 42
  // whatever number it is given.
  const OSException withText("disk gone", 5);
  const struct {
    // A reference keeps the object's real class. A copy would cut it down to Exception, and the
    // overrides would be lost.
    const Exception& e;
    const char* what;
    int32_t code;
  } cases[] = {
      {base, "unspecified exception", -1},
      {outOfRange, "Out of range", static_cast<int32_t>(0x8ABC7007u)},
      {invalidLocale, "Invalid locale", static_cast<int32_t>(0x8ABC7024u)},
      {plain, "Unknown error", 42},
      {withText, "disk gone", 42},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::exception& standard = c.e;
    EXPECT_STREQ(standard.what(), c.what);
    EXPECT_EQ(c.e.errorCode(), c.code);
  }
  EXPECT_EQ(plain.osError(), 0u);
  EXPECT_EQ(withText.osError(), 5u);
  EXPECT_STREQ(base.file(), "f.cpp");
  EXPECT_EQ(base.line(), 3u);
}

TEST(SafeInteger, ChecksBounds) {
  namespace safe = zu::dsc::SafeInteger;
  EXPECT_EQ(safe::add(0xFFFFFFFEu, 1), 0xFFFFFFFFu);
  // The true sum is 2^32, one more than 32 bits hold, and would wrap to 0. The line above is the
  // largest sum that fits.
  EXPECT_THROW(safe::add(0xFFFFFFFFu, 1), OutOfRange);
  EXPECT_THROW(safe::add(1, 0xFFFFFFFFu), OutOfRange);
  EXPECT_EQ(safe::doubled(0x7FFFFFFFu), 0xFFFFFFFEu);
  EXPECT_THROW(safe::doubled(0x80000000u), OutOfRange);
}

}  // namespace
