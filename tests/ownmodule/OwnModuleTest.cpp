// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>

#include "atat/ErrorStore.h"
#include "platform/zuapal/OwnModule.h"
#include "support/ContextText.h"
#include "zuVarnok.h"

namespace {

TEST(OpenSelfLoad, FailureEndsTheOpenFirst) {
  zuapal::ownModuleName = "zuVarnokNotThere";
  // Neither start value is zero, so an output left alone can be told from one that was reset.
  ViSession handle = 99;
  ViInt32 count = 77;
  EXPECT_EQ(zuVarnok_OpenInstalledDevicesSession(nullptr, &handle, &count), -52005);
  // Nothing else happened: the count was not even reset, no argument was checked.
  EXPECT_EQ(count, 77);
  EXPECT_EQ(handle, 99u);
  const std::string context = atat::ErrorStore::instance().contextText();
  // Without its location the context is empty; the file and component are therefore looked for in
  // the full text.
  EXPECT_EQ(zutest::withoutLocation(context), "{}");
  EXPECT_NE(context.find(R"("file":"zuapal/quarks/library")"), std::string::npos) << context;
  EXPECT_NE(context.find(R"("component":"zuVarnok")"), std::string::npos) << context;
  // Even a driver name that is given gets the self-load's code here.
  EXPECT_EQ(zuVarnok_OpenSupportedDevicesSession("dmm", &handle, &count), -52005);
}

// The null driver is refused only after the self-load, and by then the count has gone from 77 to
// 0.
TEST(OpenSelfLoad, SucceedsBeforeTheArgumentChecks) {
  ViSession handle = 0;
  ViInt32 count = 77;
  EXPECT_EQ(zuVarnok_OpenInstalledDevicesSession(nullptr, &handle, &count), -250206);
  EXPECT_EQ(count, 0);
}

}  // namespace
