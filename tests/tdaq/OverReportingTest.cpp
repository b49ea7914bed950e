// SPDX-License-Identifier: MIT
// A program installed beside a configuration query library that reports
// more devices than the array it was given holds.
#include <gtest/gtest.h>

#include "support/TempRoot.h"
#include "sysapi/InstalledSession.h"
#include "tdaq/DaqRoot.h"

namespace {

TEST(TdaqOverReportingLibrary, OnlyTheArraysSixtyFourDevicesAreExamined) {
  zutest::TempRoot root;
  tdaqtest::writeRegistration(root, "0x24C");
  zutest::InstalledSession session(tdaqtest::kDriver);
  ASSERT_EQ(session.status, 0);
  ASSERT_EQ(session.count, 64);
  EXPECT_EQ(session.text(63, ZUVARNOK_ATTR_DEVICE_NAME), "DAQ::64");
}

}  // namespace
