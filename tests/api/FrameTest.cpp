// SPDX-License-Identifier: MIT
// The export frames with the process-wide state in view.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>

#include "ApiFixture.h"
#include "api/Frame.h"
#include "api/WirebenchFrame.h"
#include "atat/ErrorStore.h"
#include "session/Sessions.h"
#include "session/TextOutput.h"
#include "support/ContextText.h"
#include "zuVarnok.h"
#include "zuerr/Failure.h"

namespace {

// Runs the export frames and session calls, then looks at what they leave behind in the
// process-wide error store and the session manager. Plain calls store their failure and the first
// one stays, Wirebench frames leave the store alone, and raised warnings are dropped. Because the
// store outlives a single test, checks for an empty store or an exact context need a process with
// no earlier plain failure.
std::string storedContext() { return atat::ErrorStore::instance().contextText(); }

int32_t storedCode() {
  // A fresh Status has code 0, which is what an empty store reads as.
  zuerr::Status out;
  atat::ErrorStore::instance().retrieve(out);
  return out.code;
}

// An installed-devices session with no devices, open for the test.
class OpenEmptySession : public ::testing::Test {
 protected:
  // The registration must be on disk before the open; if an assertion here fails, gtest skips the
  // test body.
  void SetUp() override {
    zutest::writeEmptyDriverRegistration(root);
    ViInt32 count = -1;
    ASSERT_EQ(zuVarnok_OpenInstalledDevicesSession("dmm", &h, &count), 0);
    ASSERT_EQ(count, 0);
  }

  zutest::TempRoot root;
  // The fixture does not close the session; a test that needs it closed does so itself.
  ViSession h = 0;
};

}  // namespace

TEST(ExportFrame, NullHandleContextIsTheDocumentedOne) {
  zutest::TempRoot root;
  zutest::writeEmptyDriverRegistration(root);
  ViInt32 count = 0;
  ASSERT_EQ(zuVarnok_OpenInstalledDevicesSession("dmm", nullptr, &count), -250205);
  // The location is removed so that the rest can be compared exactly; the component is checked on
  // the full text below.
  EXPECT_EQ(zutest::withoutLocation(storedContext()),
            R"({"error_constant":"-250205","translator":"mxlator_zuVarnok","translator_info":{"is_debug":"0","version":1,"ordered_data":[{"type":"usage","usage":"kUsageTypeBadValue","value":"handle","value_type":"string"}]}})");
  EXPECT_NE(storedContext().find("\"component\":\"zuVarnok\""), std::string::npos);
}

TEST(ExportFrame, FirstErrorOfTheProcessStays) {
  ViSession h = 0;
  ViInt32 count = 0;
  EXPECT_EQ(storedCode(), 0);
  EXPECT_EQ(zuVarnok_OpenInstalledDevicesSession(nullptr, &h, &count), -250206);
  EXPECT_EQ(zuVarnok_CloseInstalledDevicesSession(42), -250200);
  EXPECT_EQ(storedCode(), -250206);
  EXPECT_NE(storedContext().find("\"-250206\""), std::string::npos);
}

TEST_F(OpenEmptySession, EmptySessionMaxIndexIsCountMinusOne) {
  ViInt32 value;
  ASSERT_EQ(zuVarnok_GetInstalledDeviceAttributeViInt32(h, 0, 14, &value), -250202);
  // The highest index is the count minus one in 32 unsigned bits, so 0 devices give 4294967295.
  EXPECT_NE(storedContext().find(R"("usage":"Max Index","value":4294967295,"value_type":"uint32_t")"),
            std::string::npos)
      << storedContext();
  zuVarnok_CloseInstalledDevicesSession(h);
}

TEST_F(OpenEmptySession, SessionHoldsCountKindAndAUuidName) {
  auto session = zuvarnok::sessionManager().lookup(h);
  ASSERT_TRUE(session);
  EXPECT_EQ(session->readUnsigned(19, ""), 0u);
  EXPECT_EQ(session->readUnsigned(21, ""), 0u);
  EXPECT_EQ(session->name().size(), 36u);
  // Eight digits, a hyphen, four digits and a hyphen come first, so index 14 is the first digit of
  // the third group, which holds the version.
  EXPECT_EQ(session->name()[14], '4');  // version-4 UUID
  // Must be released first: the close waits for references in use, and this thread would wait for
  // itself.
  session.reset();
  EXPECT_EQ(zuVarnok_CloseInstalledDevicesSession(h), 0);
}

TEST_F(OpenEmptySession, CloseWaitsForACallInFlight) {
  // What a getter holds for the length of its call.
  auto inFlight = zuvarnok::sessionManager().lookup(h);
  ASSERT_TRUE(inFlight);
  std::atomic<bool> closed{false};
  std::thread closer([&] {
    EXPECT_EQ(zuVarnok_CloseInstalledDevicesSession(h), 0);
    closed = true;
  });
  // Gives the closer time to reach its wait; a close that did not wait would have set the flag by
  // now.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(closed.load());
  // The handle is already gone for new calls.
  ViBoolean current;
  EXPECT_EQ(zuVarnok_IsConfigurationCurrent(h, &current), -250200);
  // Must come before join, since the closer cannot finish while the session is held.
  inFlight.reset();
  closer.join();
  EXPECT_TRUE(closed.load());
}

// "abcde" needs 6 bytes with its terminator. The result is 0 when it fits and 6 otherwise, yet a
// short buffer still gets what fits: size 3 gives "ab" and size 1 an empty string. Sizes of 0 or
// less leave the buffer alone.
TEST(TextOutput, SizeProtocol) {
  struct Case {
    int32_t size;
    bool withBuffer;
    int32_t result;
    std::string written;
  } cases[] = {
      {16, false, 6, ""},  {0, true, 6, "?????"}, {1, true, 6, ""},
      {3, true, 6, "ab"},  {6, true, 0, "abcde"}, {-4, true, 6, "?????"},
  };
  for (const auto& c : cases) {
    char buffer[16] = "?????";
    EXPECT_EQ(zuvarnok::copyTextOut("abcde", c.size, c.withBuffer ? buffer : nullptr), c.result) << c.size;
    if (c.withBuffer) {
      EXPECT_EQ(std::string(buffer), c.written) << c.size;
    }
  }
}

TEST(ExportFrame, UnknownHandleIsRaisedByTheErrorHandler) {
  ViInt32 value = 0;
  ASSERT_EQ(zuVarnok_GetInstalledDeviceAttributeViInt32(7, 0, 14, &value), -250200);
  EXPECT_EQ(zutest::withoutLocation(storedContext()),
            R"({"error_constant":"Errors::invalidSessionHandleError","translator":"mxlator_zuVarnok","translator_info":{"is_debug":"0","version":1,"ordered_data":[]}})");
  EXPECT_NE(storedContext().find(R"("file":"atat/session/ErrorHandler")"), std::string::npos) << storedContext();
  EXPECT_NE(storedContext().find(R"("component":"zuVarnok")"), std::string::npos) << storedContext();
}

// What each kind of exception leaving a routine becomes.
TEST(ExportFrame, EachRaisedKindGivesItsCode) {
  zutest::TempRoot root;
  struct Case {
    const char* what;
    void (*raise)();
    ViStatus returned;
  } cases[] = {
      {"status error", [] { zuerr::Failure(-250200, "x", {"tests/api", 1}).raise(); }, -250200},
      {"warning", [] { zuerr::Failure(5, "x", {"tests/api", 1}).raise(); }, 0},
      {"out of memory", [] { throw std::bad_alloc(); }, -52000},
      {"standard exception", [] { throw std::runtime_error("boom"); }, -52003},
      {"anything else", [] { throw 42; }, -52003},
  };
  for (const auto& c : cases) {
    char buffer[64] = "untouched";
    const ViStatus result = zuvarnok::api::wirebenchFrame(sizeof buffer, buffer, [&](zuvarnok::VarnokErrorHandler&) {
      c.raise();
      // Reached only if raise() returned; no case expects 7, so that would fail the test.
      return ViStatus{7};
    });
    EXPECT_EQ(result, c.returned) << c.what;
    // Only an error is described; a dropped warning leaves the buffer.
    EXPECT_EQ(std::string(buffer) == "untouched", c.returned == 0) << c.what;
  }
  // All the cases ran in the Wirebench frame, so none of their errors was stored.
  EXPECT_EQ(storedCode(), 0);
}

TEST(ExportFrame, ARaisedWarningIsDroppedAndNotStored) {
  // The return type is spelled out because the body has no return statement to deduce it from.
  const auto warn = [](zuvarnok::VarnokErrorHandler&) -> ViStatus {
    zuerr::Failure(5, "x", {"tests/api", 1}).raise();
  };
  EXPECT_EQ(zuvarnok::api::plainFrame(warn), 0);
  EXPECT_EQ(storedCode(), 0);
  EXPECT_EQ(storedContext(), "");
}
