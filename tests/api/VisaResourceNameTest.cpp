// SPDX-License-Identifier: MIT
// zuVarnok_GetVISAResourceName over a device of the system configuration
// service.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>

#include "api/SettledRoot.h"
#include "support/ExtendedErrorInfo.h"
#include "sysapi/SysApiRoot.h"
#include "zuVarnok.h"

namespace {

class VisaResourceName : public ::testing::Test {
 protected:
  void SetUp() override { root.device("dmm1", zutest::pxiDevice()); }  // "DMM1" on bus 2, socket 13, function 4
  zutest::SysApiRoot root;
};

TEST_F(VisaResourceName, DeviceNamesMatchExactlyAndTheDriverIsNotUsed) {
  struct Case {
    const char* driver;
    const char* device;
    ViStatus result;
  } cases[] = {
      {"dmm", "DMM1", 0},       {"someOtherDriver", "DMM1", 0}, {"", "DMM1", 0},
      {"dmm", "dmm1", -250211}, {"dmm", "DMM", -250211},        {"dmm", "DMM1 ", -250211},
      {"dmm", "", -250211},
  };
  for (const auto& c : cases) {
    char buffer[64] = "untouched";
    EXPECT_EQ(zuVarnok_GetVISAResourceName(c.driver, c.device, sizeof buffer, buffer), c.result)
        << c.driver << " " << c.device;
    EXPECT_STREQ(buffer, c.result == 0 ? "PXI2::13::4::INSTR" : "untouched") << c.device;
  }
}

TEST_F(VisaResourceName, SizeProtocol) {
  const ViInt32 needed = static_cast<ViInt32>(std::strlen("PXI2::13::4::INSTR") + 1);
  struct Case {
    ViInt32 size;
    bool withBuffer;
    ViStatus result;
    const char* written;
  } cases[] = {
      {64, false, needed, "#"},           {0, true, needed, "#"},        {1, true, needed, ""},
      {5, true, needed, "PXI2"},          {needed, true, 0, "PXI2::13::4::INSTR"},
  };
  for (const auto& c : cases) {
    char buffer[64] = "#";
    EXPECT_EQ(zuVarnok_GetVISAResourceName("dmm", "DMM1", c.size, c.withBuffer ? buffer : nullptr), c.result)
        << c.size;
    EXPECT_STREQ(buffer, c.written) << c.size;
  }
}

}  // namespace

// The form follows the bus the service reports, for a simulated device too.
TEST(VisaResourceNameByBus, UsbPxiAndOtherBuses) {
  zutest::SysApiRoot root;
  const zutest::DeviceKeys usb = zutest::with(zutest::pxiDevice(), {{"bus_type", "2"}, {"usb_vendor_id", "0x2c3d"},
                                                                     {"usb_product_id", "0x7400"}});
  struct Case {
    const char* alias;
    zutest::DeviceKeys keys;
    const char* resource;  // null: -250211
  } cases[] = {
      {"TMC", zutest::with(usb, {{"usb_tmc", "1"}}), "USB0::0x2C3D::0x7400::01A1C0DE::INSTR"},
      {"RAW", zutest::with(usb, {{"usb_tmc", "0"}}), "USB0::0x2C3D::0x7400::01A1C0DE::RAW"},
      {"NOTMC", usb, "USB0::0x2C3D::0x7400::01A1C0DE::RAW"},
      {"NOSERIAL", zutest::with(usb, {{"serial_number", "\"\""}}), nullptr},
      {"NOIDS", zutest::with(usb, {{"usb_vendor_id", ""}}), nullptr},
      {"FUNCTION0", zutest::with(zutest::pxiDevice(), {{"function_number", "0"}}), "PXI2::13::INSTR"},
      {"NOFUNCTION", zutest::with(zutest::pxiDevice(), {{"function_number", ""}}), "PXI2::13::INSTR"},
      {"BUS8", zutest::with(zutest::pxiDevice(), {{"bus_type", "8"}}), "PXI0::0::INSTR"},  // location not read
  };
  int file = 0;
  for (const Case& c : cases) {
    zutest::DeviceKeys keys = zutest::with(c.keys, {{"alias", c.alias}, {"guid", ""}});
    root.device("d" + std::to_string(file++), keys);
  }
  for (const Case& c : cases) {
    char buffer[64] = "untouched";
    const ViStatus result = zuVarnok_GetVISAResourceName("dmm", c.alias, sizeof buffer, buffer);
    EXPECT_EQ(result, c.resource != nullptr ? 0 : ZUVARNOK_ERROR_DEVICE_NOT_FOUND) << c.alias << zutest::extendedErrorInfo();
    EXPECT_STREQ(buffer, c.resource != nullptr ? c.resource : "untouched") << c.alias;
  }
}

// Names are looked up in a view kept between calls; whatever changes, each
// answer is the one a fresh session would give. The view is kept only for
// registration files older than the file system's clock tick, so the root
// is left to settle first.
class VisaResourceNameView : public ::testing::Test {
 protected:
  void SetUp() override {
    root.device("dmm1", zutest::pxiDevice());
    zutest::settleRoot();
  }

  static std::string name(const char* device) {
    char buffer[64] = {};
    const ViStatus result = zuVarnok_GetVISAResourceName("dmm", device, sizeof buffer, buffer);
    return result == 0 ? buffer : std::to_string(result);
  }

  // Until the service has told of a change: a session opened before it
  // turns not current (bounded, so a lost notification fails the test).
  static void awaitNotification(ViSession before) {
    ViBoolean current = 1;
    for (int i = 0; i < 1000 && current != 0; ++i) {
      ASSERT_EQ(zuVarnok_IsConfigurationCurrent(before, &current), 0);
      if (current != 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(current, 0) << "no change was notified";
  }

  zutest::SysApiRoot root;
};

TEST_F(VisaResourceNameView, EveryAnswerIsThatOfAFreshSession) {
  EXPECT_EQ(name("DMM1"), "PXI2::13::4::INSTR");
  EXPECT_EQ(name("DMM1"), "PXI2::13::4::INSTR");

  ViSession session = 0;
  ViInt32 count = 0;
  ASSERT_EQ(zuVarnok_OpenInstalledDevicesSession("dmm", &session, &count), 0);
  root.deviceAtOnce("dmm1", zutest::with(zutest::pxiDevice(), {{"bus_number", "3"}}));
  awaitNotification(session);
  zuVarnok_CloseInstalledDevicesSession(session);
  EXPECT_EQ(name("DMM1"), "PXI3::13::4::INSTR") << "a device that changed";

  ASSERT_EQ(zuVarnok_OpenInstalledDevicesSession("dmm", &session, &count), 0);
  root.deviceAtOnce("dmm1", zutest::with(zutest::pxiDevice(), {{"alias", "DMM9"}}));
  awaitNotification(session);
  zuVarnok_CloseInstalledDevicesSession(session);
  EXPECT_EQ(name("DMM1"), "-250211") << "a device renamed";
  EXPECT_EQ(name("DMM9"), "PXI2::13::4::INSTR");

  // No notification tells of a registration file: it is looked at each call.
  root.registration("dmm", "(driverRegistration ((version 1) (namesToMatch (dmm)) (driverName dmm)"
                           " (products ((SystemAPIDevices (experts (exampleExpert) 0x2B0 Model-300))))))\n");
  EXPECT_EQ(name("DMM9"), "-250211") << "a product no longer registered";
}
