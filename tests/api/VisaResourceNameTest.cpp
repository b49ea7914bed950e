// zuVarnok_GetVISAResourceName over a device of the system configuration
// service.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "sysapi/SysApiRoot.h"
#include "zuVarnok.h"

namespace {

class VisaResourceName : public ::testing::Test {
 protected:
  void SetUp() override { root.device("dmm1", zutest::pxiDevice()); }  // "DMM1" on bus 2, socket 13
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
    EXPECT_STREQ(buffer, c.result == 0 ? "PXI2::13::INSTR" : "untouched") << c.device;
  }
}

TEST_F(VisaResourceName, SizeProtocol) {
  const ViInt32 needed = static_cast<ViInt32>(std::strlen("PXI2::13::INSTR") + 1);
  struct Case {
    ViInt32 size;
    bool withBuffer;
    ViStatus result;
    const char* written;
  } cases[] = {
      {64, false, needed, "#"},           {0, true, needed, "#"},        {1, true, needed, ""},
      {5, true, needed, "PXI2"},          {needed, true, 0, "PXI2::13::INSTR"},
  };
  for (const auto& c : cases) {
    char buffer[64] = "#";
    EXPECT_EQ(zuVarnok_GetVISAResourceName("dmm", "DMM1", c.size, c.withBuffer ? buffer : nullptr), c.result)
        << c.size;
    EXPECT_STREQ(buffer, c.written) << c.size;
  }
}

}  // namespace
