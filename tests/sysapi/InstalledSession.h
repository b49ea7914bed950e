// SPDX-License-Identifier: MIT
#pragma once
// An installed-devices session opened through the exported functions and
// closed with the object; reads that report their status.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "zuVarnok.h"

namespace zutest {

struct InstalledSession {
  ViStatus status = 0;
  ViSession handle = 0;
  ViInt32 count = -1;

  explicit InstalledSession(const char* driver = "dmm") {
    status = zuVarnok_OpenInstalledDevicesSession(driver, &handle, &count);
  }
  InstalledSession(const InstalledSession&) = delete;
  InstalledSession& operator=(const InstalledSession&) = delete;
  ~InstalledSession() {
    if (status == 0) zuVarnok_CloseInstalledDevicesSession(handle);
  }

  ViStatus readText(ViInt32 index, ViInt32 attribute, std::string& out) const {
    char buffer[256] = {};
    const ViStatus result =
        zuVarnok_GetInstalledDeviceAttributeViString(handle, index, attribute, sizeof buffer, buffer);
    out = buffer;
    return result;
  }
  std::string text(ViInt32 index, ViInt32 attribute) const {
    std::string out;
    EXPECT_EQ(readText(index, attribute, out), 0) << "device " << index << ", attribute " << attribute;
    return out;
  }
  ViInt32 number(ViInt32 index, ViInt32 attribute) const {
    ViInt32 value = 0;
    EXPECT_EQ(zuVarnok_GetInstalledDeviceAttributeViInt32(handle, index, attribute, &value), 0)
        << "device " << index << ", attribute " << attribute;
    return value;
  }
  bool isCurrent() const {
    ViBoolean current = 0;
    EXPECT_EQ(zuVarnok_IsConfigurationCurrent(handle, &current), 0);
    return current != 0;
  }
};

// Waits for the service's change notification to reach the session; the
// bound only keeps a broken build from hanging.
inline bool becomesNotCurrent(const InstalledSession& session) {
  for (int i = 0; i < 1000; ++i) {
    if (!session.isCurrent()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

}  // namespace zutest
