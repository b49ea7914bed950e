// SPDX-License-Identifier: MIT
#include "platform/BasicString.h"

#include <gtest/gtest.h>

#include <string>

// The lengths run 1, 127, 128, 328, 329. At 328 the needed length beats 285, which is one and a
// half times 190; at 329 the growth from 328 gives 492.
TEST(BasicString, GrowsToTheLargestOfNeeded127AndOneAndAHalfTimes) {
  zuhtl::BasicString text;
  zuerr::Status status;
  struct Case {
    size_t append;
    size_t capacity;
  } cases[] = {
      {1, 127},    // at least 127
      {126, 127},  // fits exactly
      {1, 190},    // one and a half times 127
      {200, 328},  // the needed length wins
      {1, 492},
  };
  std::string expected;
  for (const auto& c : cases) {
    const std::string part(c.append, 'x');
    text.append(part, status);
    expected += part;
    EXPECT_EQ(text.capacity(), c.capacity) << expected.size();
    EXPECT_EQ(text.view(), expected);
    // The capacity leaves out the terminator: 127 characters fill a capacity of 127 and the zero
    // still follows.
    EXPECT_EQ(text.c_str()[text.size()], '\0');
  }
  EXPECT_EQ(status.code, 0);
}

TEST(BasicString, DoesNothingWhenTheStatusHoldsAnError) {
  zuerr::Status failed(-1);
  zuhtl::BasicString text("kept", failed);
  EXPECT_TRUE(text.empty());
  EXPECT_STREQ(text.c_str(), "");

  zuerr::Status ok;
  text.assign("kept", ok);
  text.append("more", failed);
  EXPECT_EQ(text.view(), "kept");
  // A positive code is a warning and lets the append through, unlike the -1 above.
  zuerr::Status warning(5);
  text.append("!", warning);
  EXPECT_EQ(text.view(), "kept!");
}
