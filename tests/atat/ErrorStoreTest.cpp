// SPDX-License-Identifier: MIT
#include "atat/ErrorStore.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "zuerr/Failure.h"

namespace {

// Gets its text by recording a real Failure, so the context the tests compare is the one
// recordInto writes and not a literal spelled here.
zuerr::Status failure(int32_t code, const char* constant) {
  zuerr::Status status;
  zuerr::Failure(code, constant, {"tests/atat", 1}).recordInto(status);
  return status;
}

}  // namespace

TEST(ErrorStore, KeepsTheFirstErrorAndRetrievesACopy) {
  atat::ErrorStore store;
  zuerr::Status out;
  store.retrieve(out);
  EXPECT_EQ(out.code, 0);
  EXPECT_EQ(store.contextText(), "");

  // Kept in a variable because its context is compared again after the store has answered.
  const zuerr::Status first = failure(-250206, "first");
  EXPECT_TRUE(store.store(first));
  EXPECT_FALSE(store.store(failure(-250200, "second")));

  // Two passes show that retrieving leaves the record in place; a store that handed it over would
  // fail the second one.
  for (int pass = 0; pass < 2; ++pass) {
    zuerr::Status copy(-1);  // an error already held is replaced by the stored record
    EXPECT_TRUE(store.retrieve(copy));
    EXPECT_EQ(copy.code, -250206);
    EXPECT_STREQ(copy.context, first.context);
  }
  EXPECT_EQ(store.contextText(), first.context);

  store.clear();
  zuerr::Status cleared;
  store.retrieve(cleared);
  EXPECT_EQ(cleared.code, 0);
  // The same error that was refused above is taken now, so clear() has to make room for a new
  // first error.
  EXPECT_TRUE(store.store(failure(-250200, "second")));
}

TEST(ErrorStore, ContextIntoACallerBuffer) {
  atat::ErrorStore store;
  char untouched[4] = "abc";
  EXPECT_EQ(store.contextInto(untouched, sizeof untouched), 0);  // nothing stored
  EXPECT_STREQ(untouched, "abc");

  const zuerr::Status stored = failure(-250206, "c");
  ASSERT_TRUE(store.store(stored));
  const std::string text = stored.context;
  // The returned size counts the terminating zero and does not depend on how much fitted.
  const auto needed = static_cast<int32_t>(text.size() + 1);
  struct Case {
    int32_t size;
    bool withBuffer;
    std::string written;
  } cases[] = {
      {64, false, "#####"},
      {0, true, "#####"},
      {-1, true, "#####"},
      {1, true, ""},
      {4, true, text.substr(0, 3)},
      {needed, true, text},
  };
  for (const auto& c : cases) {
    char buffer[1024];
    ASSERT_LT(needed, static_cast<int32_t>(sizeof buffer));
    // The filler is renewed for each case, so an untouched buffer differs from an emptied one:
    // size 1 has room for the terminator alone and gives "", size 4 gives three characters and the
    // terminator.
    std::strcpy(buffer, "#####");
    EXPECT_EQ(store.contextInto(c.withBuffer ? buffer : nullptr, c.size), needed) << c.size;
    EXPECT_EQ(std::string(buffer), c.written) << c.size;
  }
}
