// SPDX-License-Identifier: MIT
// Failures of the traditional DAQ factory, read from the status exception
// that ends the session's construction.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "support/ContextText.h"
#include "support/TempRoot.h"
#include "session/VarnokSession.h"
#include "tdaq/DaqRoot.h"
#include "zuerr/Codes.h"
#include "zuerr/Exception.h"
#include "zuslid/CfqMgr.h"

namespace {

using tdaqtest::daqDevice;
using tdaqtest::kDriver;

// One step that fails. The failure is set either by keys of the second device or by a section for
// the whole file, and the unused one stays empty.
struct FailureCase {
  const char* name;
  std::string deviceLines;  // the failing device's own keys
  std::string failSection;
  // The line number expected in the error's location. Every case gives the same code and constant,
  // so this alone tells which step failed.
  int line;
  friend void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }
};

class TdaqFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(TdaqFailure, EndsTheSessionWithDeviceNotFoundAtItsStep) {
  zutest::TempRoot root;
  tdaqtest::writeRegistration(root, "0x24C");
  // A good device first: a failure after it still ends the construction.
  tdaqtest::writeDaqDevices(root, daqDevice(1, 0x24C) + daqDevice(2, 0x24C, GetParam().deviceLines) +
                                      GetParam().failSection);
  try {
    // The session is built directly because its exception carries the context text that is
    // examined below. Reaching the next line means that the failure was swallowed.
    zuvarnok::VarnokSession session(kDriver, zuvarnok::SessionKind::kInstalledDevices);
    FAIL() << "the session was built with " << session.deviceCount() << " devices";
  } catch (const zuerr::Exception& failure) {
    EXPECT_EQ(failure.code(), zuerr::codes::kTraditionalDaq);
    const std::string context = failure.contextText();
    // The location is taken out for this comparison and checked piece by piece afterwards. The
    // adjacent literals join into one text without a line break.
    EXPECT_EQ(zutest::withoutLocation(context),
              R"({"error_constant":"zupalerr_deviceNotFound","translator":"mxlator_zuVarnok",)"
              R"("translator_info":{"is_debug":"0","version":1,"ordered_data":[]}})");
    // In a raw string both backslashes are literal: the context is JSON, where a single backslash
    // is written as two.
    EXPECT_NE(context.find(R"("file":"source\\zuVarnok\\session\\TDAQFactoryWin32Pharlap")"), std::string::npos)
        << context;
    // The comma ends the number, so 100 cannot be satisfied by a longer number such as 1001.
    EXPECT_NE(context.find("\"line\":" + std::to_string(GetParam().line) + ","), std::string::npos) << context;
    EXPECT_NE(context.find(R"("component":"zuVarnok")"), std::string::npos) << context;
  }
}

// A "!fail 1" value makes the read of that key fail for device 2 only. It replaces the default
// line, as in "selected = !fail 1" for "selected = 1"; object has no default and is simply added.
INSTANTIATE_TEST_SUITE_P(
    Steps, TdaqFailure,
    ::testing::Values(FailureCase{"DeviceList", "", "[fail]\nCfqGetDevices = 1\n", 100},
                      FailureCase{"Object", "object = !fail 1\n", "", 117},
                      FailureCase{"Selection", "selected = !fail 1\n", "", 124},
                      FailureCase{"ProductType", "product_type = !fail 1\n", "", 135},
                      FailureCase{"DeviceNumber", "device_number = !fail 1\n", "", 223},
                      FailureCase{"ModelText", "model = !fail 1\n", "", 242}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TdaqLibraryUse, NotLoadedWithoutATraditionalDaqSection) {
  zutest::TempRoot root;
  tdaqtest::writeRegistration(root, "");
  // The device is selected and would be listed if the registration had a traditional DAQ section,
  // so the empty list comes from the registration alone.
  tdaqtest::writeDaqDevices(root, daqDevice(1, 0x24C));
  zuvarnok::VarnokSession session(kDriver, zuvarnok::SessionKind::kInstalledDevices);
  EXPECT_EQ(session.deviceCount(), 0u);
  // This asks the process's own manager, not one made by the test, so a load made through it
  // earlier in the same process would also fail this check.
  EXPECT_FALSE(zuslid::CfqMgr::process().loaded());
  EXPECT_TRUE(session.isConfigurationCurrent());
}

}  // namespace
