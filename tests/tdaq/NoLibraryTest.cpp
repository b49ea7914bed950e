// SPDX-License-Identifier: MIT
// A program installed without libzuicfq32.so: sessions list the system
// configuration devices only.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "support/TempRoot.h"
#include "tdaq/SystemDeviceOnly.h"
#include "zuslid/CfqMgr.h"

namespace {

TEST(TdaqWithoutLibrary, InstalledDevicesSessionListsTheSystemConfigurationDevices) {
  zutest::TempRoot root;
  root.copyFixture("tdaq/listing");
  tdaqtest::expectSystemDeviceOnly();
  EXPECT_FALSE(zuslid::CfqMgr::process().loaded());
  EXPECT_EQ(::dlopen("libzuicfq32.so", RTLD_NOW | RTLD_NOLOAD), nullptr);
}

}  // namespace
