// SPDX-License-Identifier: MIT
// What sessions see of the process's one framework: it is made by the
// first open, retried after a failed attempt, shared by concurrent opens,
// and its change notifications end a session's currency for good.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "sysapi/InstalledSession.h"
#include "sysapi/SysApiRoot.h"
#include "zuVarnok.h"

namespace {

using zutest::becomesNotCurrent;
using zutest::InstalledSession;
using zutest::pxiDevice;

class SessionFramework : public ::testing::Test {
 protected:
  void SetUp() override { root.device("dmm1", pxiDevice()); }
  zutest::SysApiRoot root;
};

// The switch makes every later instantiation fail, so only opens that do
// not instantiate again can succeed.
TEST_F(SessionFramework, OneInstantiationServesEveryLaterOpen) {
  { InstalledSession first; ASSERT_EQ(first.status, 0); }
  root.switches("instantiate = !fail 0x80004005\n");
  for (int i = 0; i < 3; ++i) {
    InstalledSession session;
    EXPECT_EQ(session.status, 0);
    EXPECT_EQ(session.count, 1);
  }
  ViSession supported = 0;
  ViInt32 count = 0;
  EXPECT_EQ(zuVarnok_OpenSupportedDevicesSession("dmm", &supported, &count), 0);
  zuVarnok_CloseInstalledDevicesSession(supported);
}

TEST_F(SessionFramework, AFailedInstantiationFailsTheOpenAndTheNextOpenTriesAgain) {
  root.switches("instantiate = !fail 0x80004005\n");
  {
    InstalledSession failed;
    EXPECT_EQ(failed.status, ZUVARNOK_ERROR_SOFTWARE_FAULT);
    EXPECT_EQ(failed.count, 0);
  }
  root.clearSwitches();
  InstalledSession retried;
  EXPECT_EQ(retried.status, 0);
  EXPECT_EQ(retried.count, 1);
}

TEST_F(SessionFramework, EverySessionKindMakesSureTheFrameworkExists) {
  root.switches("instantiate = !fail 0x80004005\n");
  ViSession handle = 0;
  ViInt32 count = 0;
  EXPECT_EQ(zuVarnok_OpenSupportedDevicesSession("dmm", &handle, &count), ZUVARNOK_ERROR_SOFTWARE_FAULT);
}

TEST_F(SessionFramework, SessionsOpenedTogetherOnManyThreadsAllListTheDevice) {
  constexpr int kOpeners = 6;
  std::vector<ViStatus> statuses(kOpeners, 1);
  std::vector<ViInt32> counts(kOpeners, -1);
  std::vector<std::thread> openers;
  for (int i = 0; i < kOpeners; ++i) {
    openers.emplace_back([&, i] {
      InstalledSession session;
      statuses[i] = session.status;
      counts[i] = session.count;
    });
  }
  for (std::thread& opener : openers) opener.join();
  for (int i = 0; i < kOpeners; ++i) {
    EXPECT_EQ(statuses[i], 0) << i;
    EXPECT_EQ(counts[i], 1) << i;
  }
}

TEST_F(SessionFramework, AChangeAfterTheSessionsViewMakesItNotCurrentForGood) {
  InstalledSession session;
  ASSERT_EQ(session.status, 0);
  EXPECT_TRUE(session.isCurrent());

  root.device("dmm1", zutest::with(pxiDevice(), {{"serial_number", "CHANGED"}}));
  ASSERT_TRUE(becomesNotCurrent(session));
  EXPECT_FALSE(session.isCurrent());

  InstalledSession fresh;
  ASSERT_EQ(fresh.status, 0);
  EXPECT_TRUE(fresh.isCurrent());
  EXPECT_EQ(fresh.text(0, ZUVARNOK_ATTR_SERIAL_NUMBER), "CHANGED");
}

}  // namespace
