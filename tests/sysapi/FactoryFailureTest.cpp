// SPDX-License-Identifier: MIT
// Every failure of the system-configuration factory ends the open with its
// code, and the stored record names the step by its line. A chassis text
// the library refuses comes from a service of another maker: ours leaves
// such a description file out.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>

#include "sysapi/InstalledSession.h"
#include "sysapi/StoredFailure.h"
#include "sysapi/SysApiRoot.h"
#include "zuslid/SysApiEntry.h"

namespace {

using zutest::DeviceKeys;
using zutest::pxiDevice;
using zutest::with;

// What the device rows expect instead of the service's own result: "guid" makes the service fail
// with 0x80004005, yet the open ends with -52003. The walk rows expect the service's code
// unchanged.
constexpr int32_t kSoftwareFault = -52003;
constexpr const char* kFault = "zuapalerr_softwareFaultAPALInternalUseOnly";

// Takes the code as written in the switches. 0x80040001 does not fit an int32_t, so putting it in
// a braced row without the cast would not compile; here it becomes -2147221503.
constexpr int32_t code(uint32_t bits) { return static_cast<int32_t>(bits); }

// Rows are filled by position, so serviceChassis stays last, where most rows can leave it out.
// what is also the test's name and has to be unique within its suite.
struct FailureRow {
  const char* what;
  DeviceKeys device;
  const char* switches;
  int32_t code;
  const char* errorConstant;
  int line;
  const char* serviceChassis = nullptr;  // set: the chassis text the other maker's service hands out
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in place of its raw
// bytes.
void PrintTo(const FailureRow& row, std::ostream* out) { *out << row.what; }

class FactoryFailure : public ::testing::TestWithParam<FailureRow> {
 protected:
  zutest::SysApiRoot root;
};

// Descriptions, switches, environment and loader are all set before the session is constructed,
// since its constructor does the open. The stored record is read after that and has to agree with
// the session's status.
TEST_P(FactoryFailure, EndsTheOpenWithItsCodeAndLine) {
  const FailureRow& row = GetParam();
  root.device("dmm1", row.device);
  if (*row.switches != '\0') root.switches(row.switches);
  if (row.serviceChassis != nullptr) {
    ASSERT_EQ(setenv("ZUTEST_SERVICE_CHASSIS", row.serviceChassis, 1), 0);
    zuslid::sysApiLoader().pointAt("zusysapi_chassis");
  }
  zutest::InstalledSession session("dmm");
  EXPECT_EQ(session.status, row.code);
  const zutest::StoredFailure stored = zutest::StoredFailure::read();
  EXPECT_EQ(stored.code, row.code);
  EXPECT_EQ(stored.text("error_constant"), row.errorConstant) << stored.context;
  EXPECT_EQ(stored.line(), row.line) << stored.context;
  // The text is compared in its escaped form: the literal yields two backslashes for each
  // separator.
  EXPECT_EQ(stored.text("file"), "source\\\\zuVarnok\\\\session\\\\SysAPIFactory");
  EXPECT_EQ(stored.text("component"), "zuVarnok");
  EXPECT_EQ(stored.text("translator"), "mxlator_zuVarnok");
  EXPECT_NE(stored.context.find("\"ordered_data\":[]"), std::string::npos) << "no items: " << stored.context;
}

const DeviceKeys kPxi = pxiDevice();
// Built from kPxi, so it has to stay below it: objects in one file are initialised in order.
const DeviceKeys kNoAlias = with(kPxi, {{"alias", ""}});

INSTANTIATE_TEST_SUITE_P(
    Walk, FactoryFailure,
    ::testing::Values(
        FailureRow{"createFilter", kPxi, "create_filter = !fail 0x80040001\n", code(0x80040001), "error", 189},
        FailureRow{"findResources", kPxi, "find_resources = !fail 0x80040002\n", code(0x80040002), "error", 189},
        FailureRow{"firstNext", kPxi, "next = !fail 0x80040003\n", code(0x80040003), "error", 189},
        FailureRow{"laterNext", kPxi, "next = !fail 0x80040004\nnext_fail_after = 1\n", code(0x80040004), "error", 189},
        FailureRow{"productId", with(kPxi, {{"product_id", "!fail 0x80040005"}}), "", code(0x80040005), "error", 189},
        FailureRow{"productNumber", with(kPxi, {{"product_id", ""}, {"product_number", "!fail 0x80040006"}}), "",
                   code(0x80040006), "error", 189},
        FailureRow{"selection", with(kPxi, {{"present", "!fail 0x80040007"}}), "", code(0x80040007), "error", 189}),
    [](const auto& info) { return std::string(info.param.what); });

// Here code and constant are the same throughout, so the line tells the steps apart: 271 for the
// guid, 295 for the name. "guidNothingMore" fails with 1, which is not negative, and still has to
// end the open. MXI1 stops at 402, PXI0 and PXIx at 415.
INSTANTIATE_TEST_SUITE_P(
    Device, FactoryFailure,
    ::testing::Values(
        FailureRow{"guid", with(kPxi, {{"guid", "!fail 0x80004005"}}), "", kSoftwareFault, kFault, 271},
        FailureRow{"guidNothingMore", with(kPxi, {{"guid", "!fail 1"}}), "", kSoftwareFault, kFault, 271},
        FailureRow{"name", with(kNoAlias, {{"name", "!fail 0x80004005"}}), "", kSoftwareFault, kFault, 295},
        FailureRow{"nameFailsAfterEmptyAlias", with(kPxi, {{"alias", "\"\""}, {"name", "!fail 0x80004005"}}), "",
                   kSoftwareFault, kFault, 295},
        FailureRow{"model", with(kPxi, {{"model", "!fail 0x80004005"}}), "", kSoftwareFault, kFault, 310},
        FailureRow{"serialNumber", with(kPxi, {{"serial_number", "!fail 0x80004005"}}), "", kSoftwareFault, kFault,
                   323},
        FailureRow{"busType", with(kPxi, {{"bus_type", "!fail 0x80004005"}}), "", kSoftwareFault, kFault, 340},
        FailureRow{"slotOfPxi", with(kPxi, {{"slot", "!fail 0x80004005"}}), "", kSoftwareFault, kFault, 354},
        FailureRow{"slotOfBus10", with(kPxi, {{"bus_type", "10"}, {"slot", "!fail 0x80004005"}}), "",
                   kSoftwareFault, kFault, 354},
        FailureRow{"chassisMXI1", kPxi, "", kSoftwareFault, kFault, 402, "MXI1"},
        FailureRow{"chassisPXI0", kPxi, "", kSoftwareFault, kFault, 415, "PXI0"},
        FailureRow{"chassisPXIx", kPxi, "", kSoftwareFault, kFault, 415, "PXIx"},
        FailureRow{"busNumber", with(kPxi, {{"bus_number", "!fail 0x80004005"}}), "", kSoftwareFault, kFault, 428}),
    [](const auto& info) { return std::string(info.param.what); });

}  // namespace
