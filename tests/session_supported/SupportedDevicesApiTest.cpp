// SPDX-License-Identifier: MIT
// Supported-devices sessions as a caller sees them.
#include "zuVarnok.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/TempRoot.h"

namespace {

// Opens supported-devices sessions through the public C calls and compares what they report with
// the registration files placed in a temporary root. The fixture's list turns a whole session into
// Device values, reading four attributes per index through text and number, so that a test can
// compare one vector with another. openStatus serves the opens that are meant to fail. Files go
// into the root before the open that should see them.
struct Device {
  ViInt32 product;
  std::string model;
  std::string iviClass;
  std::string specificDriver;
  bool operator==(const Device&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Device& d) {
  return out << std::hex << d.product << " " << d.model << " " << d.iviClass << " " << d.specificDriver;
}

// The buffer starts as "unset", so a call that writes nothing cannot pass for one that returned an
// empty string.
std::string text(ViSession handle, ViInt32 index, ViInt32 attribute) {
  char buffer[256] = "unset";
  EXPECT_EQ(zuVarnok_GetInstalledDeviceAttributeViString(handle, index, attribute, sizeof buffer, buffer), 0)
      << "attribute " << attribute;
  return buffer;
}

// The starting value is none that these tests expect, so an untouched result shows up as a
// mismatch.
ViInt32 number(ViSession handle, ViInt32 index, ViInt32 attribute) {
  ViInt32 value = 12345;
  EXPECT_EQ(zuVarnok_GetInstalledDeviceAttributeViInt32(handle, index, attribute, &value), 0)
      << "attribute " << attribute;
  return value;
}

class SupportedDevices : public ::testing::Test {
 protected:
  // The devices of a supported-devices session for driver.
  std::vector<Device> list(const char* driver) {
    ViSession handle = 0;
    // Stays at -1 if the open writes no count; the loop below then makes no pass and the list is
    // empty.
    ViInt32 count = -1;
    EXPECT_EQ(zuVarnok_OpenSupportedDevicesSession(driver, &handle, &count), 0);
    std::vector<Device> devices;
    for (ViInt32 i = 0; i < count; ++i) {
      devices.push_back({number(handle, i, ZUVARNOK_ATTR_PRODUCT_ID), text(handle, i, ZUVARNOK_ATTR_MODEL_NAME),
                         text(handle, i, ZUVARNOK_ATTR_IVI_CLASS), text(handle, i, ZUVARNOK_ATTR_SPECIFIC_DRIVER)});
    }
    EXPECT_EQ(zuVarnok_CloseInstalledDevicesSession(handle), 0);
    return devices;
  }

  ViStatus openStatus(const char* driver) {
    ViSession handle = 0;
    ViInt32 count = -1;
    const ViStatus status = zuVarnok_OpenSupportedDevicesSession(driver, &handle, &count);
    // Only a successful open leaves a session to close.
    if (status == 0) zuVarnok_CloseInstalledDevicesSession(handle);
    return status;
  }

  zutest::TempRoot root;
};

// Order counts: vectors compare element by element, so the ascending product numbers are part of
// the expectation.
const std::vector<Device> kExampleDevices = {
    {0x1A1, "Model-100", "IviDmm", "exampleDmm"},
    {0x1A2, "Model-200", "IviDmm", "exampleDmm"},
    {0x2B0, "Model-300", "IviDmm", "exampleDmm"},
};

TEST_F(SupportedDevices, TheExampleFileListsItsProductsInAscendingOrderForAnyCaseOfTheName) {
  root.copyFixture("registration/example");
  // The last spelling differs by a hyphen and not only by case, yet must find the same three
  // records.
  for (const char* driver : {"exampleDmm", "EXAMPLEDMM", "example-dmm"}) {
    EXPECT_EQ(list(driver), kExampleDevices) << driver;
  }
  // A driver without matching records is no error: list still expects the open to return 0.
  EXPECT_TRUE(list("otherDriver").empty());
}

TEST_F(SupportedDevices, EveryOtherAttributeHasItsFixedValue) {
  root.copyFixture("registration/example");
  ViSession handle = 0;
  ViInt32 count = 0;
  ASSERT_EQ(zuVarnok_OpenSupportedDevicesSession("exampleDmm", &handle, &count), 0);
  ASSERT_EQ(count, 3);
  for (ViInt32 i = 0; i < count; ++i) {
    EXPECT_EQ(text(handle, i, ZUVARNOK_ATTR_DEVICE_NAME), "N/A");
    EXPECT_EQ(text(handle, i, ZUVARNOK_ATTR_SERIAL_NUMBER), "N/A");
    EXPECT_EQ(text(handle, i, ZUVARNOK_ATTR_DEVICE_GUID), "");
    EXPECT_EQ(text(handle, i, ZUVARNOK_ATTR_DRIVER_VERSION), "");
    for (ViInt32 attribute : {ZUVARNOK_ATTR_SLOT, ZUVARNOK_ATTR_CHASSIS, ZUVARNOK_ATTR_BUS, ZUVARNOK_ATTR_SOCKET,
                              ZUVARNOK_ATTR_DEVICE_NUMBER, ZUVARNOK_ATTR_SERVICE_VALUE_1,
                              ZUVARNOK_ATTR_SERVICE_VALUE_2, ZUVARNOK_ATTR_FUNCTION}) {
      EXPECT_EQ(number(handle, i, attribute), -1) << attribute;
    }
    EXPECT_EQ(number(handle, i, ZUVARNOK_ATTR_RESERVED_15), 0);
  }
  ViBoolean current = 0;
  // A registration file added after the open must not make this session stale: current starts at 0
  // and has to come back as 1.
  root.write("system/shared/zuVarnok/later.mir", "");
  EXPECT_EQ(zuVarnok_IsConfigurationCurrent(handle, &current), 0);
  EXPECT_EQ(current, 1);
  EXPECT_EQ(zuVarnok_CloseInstalledDevicesSession(handle), 0);
}

TEST_F(SupportedDevices, AProductInTwoFilesGivesTwoRecordsAndTheEmptyNameOnePerProduct) {
  root.copyFixture("registration/twofiles");
  // Product 0x20 comes twice for this driver, as first-a and as second-b, and each record keeps
  // its own model and class.
  EXPECT_EQ(list("Dmm"), (std::vector<Device>{{0x10, "only-a", "N/A", "N/A"},
                                              {0x20, "first-a", "N/A", "N/A"},
                                              {0x20, "second-b", "IviDmm", "N/A"}}));
  // For the empty name 0x20 comes once, as first-a, and 0x30 joins the list although the driver
  // above does not get it.
  EXPECT_EQ(list(""), (std::vector<Device>{{0x10, "only-a", "N/A", "N/A"},
                                           {0x20, "first-a", "N/A", "N/A"},
                                           {0x30, "scope-b", "N/A", "N/A"}}));
}

TEST_F(SupportedDevices, RegistrationFailuresEndTheOpenOfBothKinds) {
  // Nothing has been copied into the root, so both kinds of open must report that there are no
  // registration files.
  EXPECT_EQ(openStatus("exampleDmm"), ZUVARNOK_ERROR_NO_REGISTRATION_FILES);
  ViSession handle = 0;
  ViInt32 count = -1;
  EXPECT_EQ(zuVarnok_OpenInstalledDevicesSession("exampleDmm", &handle, &count),
            ZUVARNOK_ERROR_NO_REGISTRATION_FILES);
  const struct {
    const char* fixture;
    ViStatus code;
  } cases[] = {
      {"registration/syntax", ZUVARNOK_ERROR_REGISTRATION_SYNTAX},
      {"registration/loneslash", ZUVARNOK_ERROR_REGISTRATION_SYNTAX},
      {"registration/invalidchar", ZUVARNOK_ERROR_REGISTRATION_INVALID_CHARACTER},
  };
  for (const auto& c : cases) {
    // A root for each case keeps one fixture's files out of the next case's open.
    zutest::TempRoot caseRoot;
    caseRoot.copyFixture(c.fixture);
    EXPECT_EQ(openStatus("exampleDmm"), c.code) << c.fixture;
  }
}

}  // namespace
