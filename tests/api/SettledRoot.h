// SPDX-License-Identifier: MIT
#pragma once
// Has the current root settle as an installation that is not being changed
// does: after a first open (which makes the device cache's directory in
// the root), its files grow older than the file system's clock tick, so
// that the resource-name view is kept.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "zuVarnok.h"

namespace zutest {

inline void settleRoot() {
  ViSession session = 0;
  ViInt32 count = 0;
  ASSERT_EQ(zuVarnok_OpenInstalledDevicesSession("dmm", &session, &count), 0);
  zuVarnok_CloseInstalledDevicesSession(session);
  std::this_thread::sleep_for(std::chrono::milliseconds(2100));
}

}  // namespace zutest
