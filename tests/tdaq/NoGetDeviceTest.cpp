// SPDX-License-Identifier: MIT
// A program installed beside a libzuicfq32.so that lacks CfqGetDevice:
// traditional DAQ devices stay unlisted and the library is tried once.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/zudynlib/ModulePath.h"
#include "support/TempRoot.h"
#include "tdaq/SystemDeviceOnly.h"
#include "zuerr/Status.h"
#include "zuslid/CfqMgr.h"

namespace {

TEST(TdaqIncompleteLibrary, ListsNoTraditionalDevicesAndIsNotLoadedAgain) {
  zutest::TempRoot root;
  root.copyFixture("tdaq/listing");
  tdaqtest::expectSystemDeviceOnly();

  zuslid::CfqMgr& manager = zuslid::CfqMgr::process();
  EXPECT_FALSE(manager.loaded());
  // The variant beside the program was loaded (and stays so), not just missed.
  const std::string beside = zudynlib::ownModuleDirectory() + "/libzuicfq32.so";
  EXPECT_NE(::dlopen(beside.c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr) << beside;
  zuerr::Status status;
  manager.loadCfq(status);
  EXPECT_EQ(status.code, 0) << "another attempt would fail its lookup again";

  tdaqtest::expectSystemDeviceOnly();
}

}  // namespace
