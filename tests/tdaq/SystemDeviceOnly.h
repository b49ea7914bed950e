// SPDX-License-Identifier: MIT
#pragma once
// What a session on the listing fixture shows when no traditional DAQ
// device can be listed: the system configuration device alone.
#include <gtest/gtest.h>

#include "sysapi/InstalledSession.h"
#include "tdaq/DaqRoot.h"

namespace tdaqtest {

inline void expectSystemDeviceOnly() {
  zutest::InstalledSession session(kDriver);
  ASSERT_EQ(session.status, 0);
  ASSERT_EQ(session.count, 1);
  EXPECT_EQ(session.text(0, ZUVARNOK_ATTR_DEVICE_NAME), "DMM1");
  EXPECT_TRUE(session.isCurrent());
}

}  // namespace tdaqtest
