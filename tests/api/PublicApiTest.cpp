// SPDX-License-Identifier: MIT
// The exported functions as a caller sees them: only zuVarnok.h.
#include "zuVarnok.h"

#include <gtest/gtest.h>

#include <cstring>

#include "ApiFixture.h"

namespace {

// Checks the C functions' results for bad arguments, unknown handles, empty sessions and short
// buffers. Each test starts with SetUp writing a registration into the temporary root, after which
// an installed-devices session lists nothing. The tests take their handles from open(), which
// checks that the list is empty, or open one themselves, and close what they opened. The size test
// needs a device to read, so it opens the supported-devices list, which holds one even here.
class PublicApi : public ::testing::Test {
 protected:
  void SetUp() override { zutest::writeEmptyDriverRegistration(root_); }

  ViSession open(const char* driver = "dmm") {
    ViSession handle = 0;
    // Starts at -1 so that the 0 expected below must have been written by the call.
    ViInt32 count = -1;
    // EXPECT, not ASSERT: a gtest ASSERT returns without a value, which a function returning a
    // handle cannot do.
    EXPECT_EQ(zuVarnok_OpenInstalledDevicesSession(driver, &handle, &count), 0);
    EXPECT_EQ(count, 0);
    return handle;
  }

  zutest::TempRoot root_;
};

}  // namespace

TEST_F(PublicApi, OpenArgumentChecks) {
  ViSession handle = 55;
  ViInt32 count = 77;
  EXPECT_EQ(zuVarnok_OpenInstalledDevicesSession(nullptr, &handle, &count), ZUVARNOK_ERROR_NULL_DRIVER);
  EXPECT_EQ(count, 0);
  // Set back to 77, so that the second function must write its own 0 too.
  count = 77;
  EXPECT_EQ(zuVarnok_OpenSupportedDevicesSession(nullptr, &handle, &count), ZUVARNOK_ERROR_NULL_DRIVER);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(zuVarnok_OpenInstalledDevicesSession("dmm", nullptr, &count), ZUVARNOK_ERROR_NULL_OUTPUT);
  EXPECT_EQ(zuVarnok_OpenInstalledDevicesSession("dmm", &handle, nullptr), ZUVARNOK_ERROR_NULL_OUTPUT);
}

// The literal numbers hold only if no session took a number before this test's first open().
TEST_F(PublicApi, HandlesNumberFromOneAndAreNotReused) {
  EXPECT_EQ(open(), 1u);
  EXPECT_EQ(open(), 2u);
  // Handle 1 is closed before the third open, which still gets 3: a freed number is not handed out
  // again.
  EXPECT_EQ(zuVarnok_CloseInstalledDevicesSession(1), 0);
  EXPECT_EQ(open(), 3u);
  EXPECT_EQ(zuVarnok_CloseInstalledDevicesSession(2), 0);
  EXPECT_EQ(zuVarnok_CloseInstalledDevicesSession(2), ZUVARNOK_ERROR_INVALID_SESSION);
  EXPECT_EQ(zuVarnok_CloseInstalledDevicesSession(3), 0);
}

TEST_F(PublicApi, UnknownHandlesAreRejectedEverywhere) {
  const ViSession open1 = open();
  ViInt32 value = 0;
  ViBoolean current = 0;
  char text[8];
  // Zero, a number far off, and the one just after a live handle. The session lists no devices, so
  // index 0 would fail as well: getting the session error shows that the handle is checked first.
  for (ViSession bad : {ViSession{0}, ViSession{99}, open1 + 1}) {
    EXPECT_EQ(zuVarnok_CloseInstalledDevicesSession(bad), ZUVARNOK_ERROR_INVALID_SESSION) << bad;
    EXPECT_EQ(zuVarnok_GetInstalledDeviceAttributeViInt32(bad, 0, 14, &value), ZUVARNOK_ERROR_INVALID_SESSION);
    EXPECT_EQ(zuVarnok_GetInstalledDeviceAttributeViString(bad, 0, 0, 8, text), ZUVARNOK_ERROR_INVALID_SESSION);
    EXPECT_EQ(zuVarnok_IsConfigurationCurrent(bad, &current), ZUVARNOK_ERROR_INVALID_SESSION);
  }
  zuVarnok_CloseInstalledDevicesSession(open1);
}

TEST_F(PublicApi, GettersOnAnEmptySession) {
  const ViSession h = open();
  ViInt32 value = 0;
  char text[8] = "x";
  EXPECT_EQ(zuVarnok_GetInstalledDeviceAttributeViInt32(h, 0, 14, &value), ZUVARNOK_ERROR_INDEX_OUT_OF_RANGE);
  EXPECT_EQ(zuVarnok_GetInstalledDeviceAttributeViString(h, 0, 0, 8, text), ZUVARNOK_ERROR_INDEX_OUT_OF_RANGE);
  // -1 is below the count, and names no device.
  EXPECT_EQ(zuVarnok_GetInstalledDeviceAttributeViInt32(h, -1, 14, &value), ZUVARNOK_ERROR_ATTRIBUTE_NOT_FOUND);
  EXPECT_EQ(zuVarnok_GetInstalledDeviceAttributeViString(h, -1, 0, 8, text), ZUVARNOK_ERROR_ATTRIBUTE_NOT_FOUND);
  // The same index -1 with a null output gives the null error: the output pointer is checked
  // before the attribute is looked up.
  EXPECT_EQ(zuVarnok_GetInstalledDeviceAttributeViInt32(h, -1, 14, nullptr), ZUVARNOK_ERROR_NULL_OUTPUT);
  // 7 is neither boolean value, so the 1 expected below must come from the call.
  ViBoolean current = 7;
  EXPECT_EQ(zuVarnok_IsConfigurationCurrent(h, &current), 0);
  EXPECT_EQ(current, 1);
  EXPECT_EQ(zuVarnok_IsConfigurationCurrent(h, nullptr), ZUVARNOK_ERROR_NULL_OUTPUT);
  EXPECT_EQ(zuVarnok_CloseInstalledDevicesSession(h), 0);
}

TEST_F(PublicApi, VisaResourceNameFailures) {
  char name[64];
  EXPECT_EQ(zuVarnok_GetVISAResourceName(nullptr, "Dev1", 64, name), ZUVARNOK_ERROR_NULL_DRIVER);
  // A null device name counts as a device not found, unlike a null driver, which has an error of
  // its own.
  EXPECT_EQ(zuVarnok_GetVISAResourceName("dmm", nullptr, 64, name), ZUVARNOK_ERROR_DEVICE_NOT_FOUND);
  EXPECT_EQ(zuVarnok_GetVISAResourceName("dmm", "NoSuchDevice", 64, name), ZUVARNOK_ERROR_DEVICE_NOT_FOUND);
}

TEST_F(PublicApi, TextSizeProtocolThroughTheGetter) {
  ViSession h = 0;
  ViInt32 count = 0;
  ASSERT_EQ(zuVarnok_OpenSupportedDevicesSession("dmm", &h, &count), 0);
  ASSERT_EQ(count, 1);
  const ViInt32 needed = 8;  // "Model-A" and its terminator
  char buffer[16];
  // The filler makes it visible whether a call wrote to the buffer.
  std::memset(buffer, '#', sizeof buffer);
  EXPECT_EQ(zuVarnok_GetInstalledDeviceAttributeViString(h, 0, ZUVARNOK_ATTR_MODEL_NAME, 16, nullptr), needed);
  EXPECT_EQ(zuVarnok_GetInstalledDeviceAttributeViString(h, 0, ZUVARNOK_ATTR_MODEL_NAME, 0, buffer), needed);
  EXPECT_EQ(buffer[0], '#');
  // Room for one character takes just the terminator, where size 0 above wrote nothing.
  EXPECT_EQ(zuVarnok_GetInstalledDeviceAttributeViString(h, 0, ZUVARNOK_ATTR_MODEL_NAME, 1, buffer), needed);
  EXPECT_EQ(buffer[0], '\0');
  // Size 4 holds three characters and the terminator, "Mod"; the result is still the full size 8,
  // not the size written.
  EXPECT_EQ(zuVarnok_GetInstalledDeviceAttributeViString(h, 0, ZUVARNOK_ATTR_MODEL_NAME, 4, buffer), needed);
  EXPECT_STREQ(buffer, "Mod");
  EXPECT_EQ(zuVarnok_GetInstalledDeviceAttributeViString(h, 0, ZUVARNOK_ATTR_MODEL_NAME, needed, buffer), 0);
  EXPECT_STREQ(buffer, "Model-A");
  // Reading a text attribute with the integer getter, and the reverse.
  ViInt32 value = 0;
  EXPECT_EQ(zuVarnok_GetInstalledDeviceAttributeViInt32(h, 0, ZUVARNOK_ATTR_MODEL_NAME, &value),
            ZUVARNOK_ERROR_WRONG_ATTRIBUTE_TYPE);
  EXPECT_EQ(zuVarnok_GetInstalledDeviceAttributeViString(h, 0, ZUVARNOK_ATTR_SLOT, 16, buffer),
            ZUVARNOK_ERROR_WRONG_ATTRIBUTE_TYPE);
  EXPECT_EQ(zuVarnok_GetInstalledDeviceAttributeViInt32(h, 0, ZUVARNOK_ATTR_RESERVED_15, &value), 0);
  EXPECT_EQ(value, 0);
  EXPECT_EQ(zuVarnok_GetInstalledDeviceAttributeViInt32(h, 0, 19, &value), ZUVARNOK_ERROR_ATTRIBUTE_NOT_FOUND);
  EXPECT_EQ(zuVarnok_CloseInstalledDevicesSession(h), 0);
}
