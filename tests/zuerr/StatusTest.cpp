// SPDX-License-Identifier: MIT
#include "zuerr/Status.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "zuerr/ContextWriter.h"

using zuerr::Status;

// Checks the basic rules of Status: which code wins, what happens to the context, how the buffer
// is sized and how records are copied or merged. A negative code beats 0 and positive codes, and
// otherwise the first nonzero code stays. The context belongs to the code held, so both change
// together, and its buffer is managed through the reallocate function stored in the status.
TEST(StatusPrecedence, TakesCodesByTheRule) {
  struct Case {
    int32_t held, offered;
    bool taken;
    int32_t after;
  } cases[] = {
      {0, -5, true, -5}, {0, 7, true, 7},    {0, 0, false, 0},   {7, 3, false, 7},
      {7, -5, true, -5}, {-5, -9, false, -5}, {-5, 7, false, -5}, {-5, 0, false, -5},
  };
  for (const auto& c : cases) {
    Status s(c.held);
    EXPECT_EQ(zuerr::setCode(s, c.offered), c.taken) << c.held << " <- " << c.offered;
    EXPECT_EQ(s.code, c.after);
  }
}

TEST(StatusPrecedence, TakenCodeResetsTheContext) {
  Status s;
  zuerr::setCode(s, 5);
  zuerr::ContextWriter::open(s).addText("k", "v");
  ASSERT_STREQ(s.context, R"({"k":"v"})");
  // The error replaces the warning 5 and empties its context, so old items are not read as details
  // of the new code.
  zuerr::setCode(s, -1);
  EXPECT_STREQ(s.context, "{}");
}

TEST(StandardReallocate, SizesAndEndMarker) {
  Status s;
  // Sizes are rounded up: 10 gives 512 and 513 gives 1024. A request of 0 frees the buffer and
  // nulls the pointer.
  ASSERT_TRUE(s.reallocate(s, 10));
  EXPECT_EQ(s.capacity, 512u);
  EXPECT_STREQ(s.context, "{}");
  EXPECT_EQ(static_cast<unsigned char>(s.context[511]), 0x4A);
  ASSERT_TRUE(s.reallocate(s, 513));
  EXPECT_EQ(s.capacity, 1024u);
  EXPECT_EQ(static_cast<unsigned char>(s.context[1023]), 0x4A);
  EXPECT_TRUE(s.reallocate(s, 100));  // smaller: unchanged
  EXPECT_EQ(s.capacity, 1024u);
  EXPECT_FALSE(s.reallocate(s, 0x80000000u));
  ASSERT_TRUE(s.reallocate(s, 0));
  EXPECT_EQ(s.context, nullptr);
  EXPECT_EQ(s.capacity, 0u);
}

TEST(StatusCopyMerge, CopyKeepsSourceMergeMovesBuffer) {
  Status source(-3);
  zuerr::ContextWriter::open(source).addText("a", "b");
  Status copied;
  ASSERT_TRUE(zuerr::copy(copied, source));
  EXPECT_STREQ(copied.context, R"({"a":"b"})");
  EXPECT_STREQ(source.context, R"({"a":"b"})");

  Status merged;
  // Kept to show that merge hands over the very buffer, leaving the source with null, where copy
  // makes a second one.
  const char* buffer = source.context;
  ASSERT_TRUE(zuerr::merge(merged, source));
  EXPECT_EQ(merged.context, buffer);
  EXPECT_EQ(source.context, nullptr);
  EXPECT_EQ(merged.code, -3);

  Status holdsError(-1);
  Status other(-2);
  EXPECT_FALSE(zuerr::merge(holdsError, other));
  EXPECT_EQ(holdsError.code, -1);

  zuerr::clear(merged);
  EXPECT_EQ(merged.code, 0);
  // After clear the context is an empty object, not null, so it can still be read as JSON.
  EXPECT_STREQ(merged.context, "{}");
}
