// SPDX-License-Identifier: MIT
// The error-text exports as a caller sees them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "ApiFixture.h"
#include "support/ExtendedErrorInfo.h"
#include "zuVarnok.h"

namespace {

using zutest::extendedErrorInfo;

// Calls the C exports as a client would and checks the two ways an error description reaches the
// caller. A failing plain call puts its description in a process-wide store that
// zuVarnok_GetExtendedErrorInfo reads, while the _Wirebench and _WB calls write theirs into the
// caller's buffer and leave the store alone. The store keeps the first failure, so tests that
// expect it empty hold only in a process where no plain call has failed before. The fixture
// supplies a temporary root that registers the driver "dmm".
class ErrorText : public testing::Test {
 protected:
  void SetUp() override { zutest::writeEmptyDriverRegistration(root); }
  zutest::TempRoot root;
};

TEST_F(ErrorText, NothingStoredGivesZeroAndLeavesTheBuffer) {
  char buffer[8] = "XXXXXXX";
  // An empty store gives 0 both for a real buffer and for the size query with a null one.
  EXPECT_EQ(zuVarnok_GetExtendedErrorInfo(sizeof buffer, buffer), 0);
  EXPECT_EQ(zuVarnok_GetExtendedErrorInfo(0, nullptr), 0);
  EXPECT_STREQ(buffer, "XXXXXXX");
}

TEST_F(ErrorText, DescribesTheFirstFailureOfTheProcess) {
  ViSession handle = 0;
  ViInt32 count = 0;
  EXPECT_EQ(zuVarnok_OpenInstalledDevicesSession(nullptr, &handle, &count), -250206);
  // A second failure with a different code, so that the code read below tells which of the two was
  // kept.
  EXPECT_EQ(zuVarnok_CloseInstalledDevicesSession(4711), -250200);

  // Size 0 with a null buffer asks for the room needed, counting the terminator.
  const ViStatus needed = zuVarnok_GetExtendedErrorInfo(0, nullptr);
  ASSERT_GT(needed, 1);
  std::vector<char> exact(static_cast<size_t>(needed), 'X');
  // One byte too few gives the needed size again and no shortened text.
  EXPECT_EQ(zuVarnok_GetExtendedErrorInfo(needed - 1, exact.data()), needed);
  EXPECT_EQ(exact[0], 'X');
  // Once the text fits, the result is the stored code instead of a size: positive means more room
  // is needed, negative is the failure described.
  EXPECT_EQ(zuVarnok_GetExtendedErrorInfo(needed, exact.data()), -250206);
  const std::string text = exact.data();
  EXPECT_EQ(static_cast<ViStatus>(text.size() + 1), needed);
  // rfind from position 0 can match only at the start, which makes this a prefix test.
  EXPECT_EQ(text.rfind("The driver parameter is NULL.", 0), 0u) << text;
  // Never cleared: the same description again.
  EXPECT_EQ(extendedErrorInfo(), text);
}

TEST_F(ErrorText, FailingWirebenchCallFillsItsBufferAndNotTheStore) {
  std::vector<char> buffer(4096, 'X');
  EXPECT_EQ(zuVarnok_CloseInstalledDevicesSession_Wirebench(4711, static_cast<ViInt32>(buffer.size()), buffer.data()),
            -250200);
  const std::string text = buffer.data();
  EXPECT_FALSE(text.empty());
  EXPECT_EQ(text.find('X'), std::string::npos) << text;
  // The rest of the buffer is zeroed to its full 4096 bytes, not just terminated after the text.
  for (size_t i = text.size(); i < buffer.size(); ++i) ASSERT_EQ(buffer[i], '\0') << i;
  // Must come before the plain close below, which does fill the store.
  EXPECT_EQ(zuVarnok_GetExtendedErrorInfo(0, nullptr), 0);

  // The plain twin's stored description is the same failure without the
  // debug lines, so the Wirebench text starts with it.
  EXPECT_EQ(zuVarnok_CloseInstalledDevicesSession(4711), -250200);
  const std::string stored = extendedErrorInfo();
  EXPECT_EQ(text.rfind(stored, 0), 0u) << text << "\n---\n" << stored;
  EXPECT_GT(text.size(), stored.size());
}

TEST_F(ErrorText, WirebenchBufferLimits) {
  char small[8];
  std::fill(std::begin(small), std::end(small), 'X');
  // Unlike the extended info, this text is cut to fit: size 5 gives four characters and a
  // terminator, and the sixth byte keeps its fill.
  EXPECT_EQ(zuVarnok_CloseInstalledDevicesSession_Wirebench(4711, 5, small), -250200);
  EXPECT_EQ(std::string(small, 5).size(), 5u);
  EXPECT_EQ(small[4], '\0');
  EXPECT_EQ(std::strlen(small), 4u);
  EXPECT_EQ(small[5], 'X');
  std::fill(std::begin(small), std::end(small), 'X');
  // With no usable buffer the call still returns its own code, and nothing is written.
  EXPECT_EQ(zuVarnok_CloseInstalledDevicesSession_Wirebench(4711, 0, small), -250200);
  EXPECT_EQ(zuVarnok_CloseInstalledDevicesSession_Wirebench(4711, -3, small), -250200);
  EXPECT_EQ(zuVarnok_CloseInstalledDevicesSession_Wirebench(4711, 8, nullptr), -250200);
  EXPECT_EQ(small[0], 'X');
}

TEST_F(ErrorText, SuccessfulWirebenchCallsLeaveTheBuffer) {
  char buffer[16] = "untouched";
  ViSession handle = 0;
  // Starts at -1 so that the 0 expected below must have been written by the call.
  ViInt32 count = -1;
  ASSERT_EQ(zuVarnok_OpenInstalledDevicesSession_Wirebench("dmm", &handle, &count, sizeof buffer, buffer), 0);
  EXPECT_NE(handle, 0u);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(zuVarnok_CloseInstalledDevicesSession_Wirebench(handle, sizeof buffer, buffer), 0);
  ASSERT_EQ(zuVarnok_OpenSupportedDevicesSession_Wirebench("dmm", &handle, &count, sizeof buffer, buffer), 0);
  // The supported-devices session lists the one product of the registration, where the
  // installed-devices session above had none.
  EXPECT_EQ(count, 1);
  ViInt32 value = 0;
  EXPECT_EQ(zuVarnok_GetInstalledDeviceAttributeViInt32_Wirebench(handle, 0, ZUVARNOK_ATTR_PRODUCT_ID, &value,
                                                                  sizeof buffer, buffer),
            0);
  // The product number and the model name both come from the (0x10 Model-A) entry in ApiFixture.h.
  EXPECT_EQ(value, 0x10);
  char name[32];
  EXPECT_EQ(zuVarnok_GetInstalledDeviceAttributeViString_Wirebench(handle, 0, ZUVARNOK_ATTR_MODEL_NAME, sizeof name,
                                                                   name, sizeof buffer, buffer),
            0);
  EXPECT_STREQ(name, "Model-A");
  // A session opened through a _Wirebench export can be closed through its _WB twin.
  EXPECT_EQ(zuVarnok_CloseInstalledDevicesSession_WB(handle, sizeof buffer, buffer), 0);
  // Every call above was given this buffer; success writes nothing to it, not even a terminator.
  EXPECT_STREQ(buffer, "untouched");
}

TEST_F(ErrorText, WirebenchOpenWithoutHandlePointerFailsLikeThePlainOpen) {
  char buffer[512] = "untouched";
  ViInt32 count = -1;
  EXPECT_EQ(zuVarnok_OpenInstalledDevicesSession_Wirebench("dmm", nullptr, &count, sizeof buffer, buffer), -250205);
  // The count is set to 0 even though the open fails.
  EXPECT_EQ(count, 0);
  EXPECT_STRNE(buffer, "untouched");
  EXPECT_EQ(zuVarnok_GetExtendedErrorInfo(0, nullptr), 0);
}

// One _WB export with its other arguments fixed, so that functions of different signatures can be
// run by the same test. The lambdas capture nothing, which lets them convert to the plain function
// pointer.
struct ForwarderCase {
  const char* name;
  ViStatus (*call)(ViInt32 size, ViChar* buffer);
  ViStatus code;
};

class Forwarders : public ErrorText, public testing::WithParamInterface<ForwarderCase> {};

TEST_P(Forwarders, MatchTheirWirebenchTwins) {
  char viaWb[2048] = {};
  char viaWirebench[2048] = {};
  EXPECT_EQ(GetParam().call(sizeof viaWb, viaWb), GetParam().code);
  // The same failure through the twin: the description matches.
  EXPECT_EQ(zuVarnok_CloseInstalledDevicesSession_Wirebench(4711, sizeof viaWirebench, viaWirebench), -250200);
  // Same code, same sentence; the debug lines name each raising site.
  const std::string wb = viaWb;
  const std::string twin = viaWirebench;
  // The twin call always fails with -250200, so the "Open" case, which fails with -250206, has no
  // matching sentence to compare and only needs some text.
  if (GetParam().code == -250200) {
    // Only the first line is compared; without a newline, find gives npos and substr takes the
    // whole text.
    EXPECT_EQ(wb.substr(0, wb.find('\n')), twin.substr(0, twin.find('\n')));
  }
  EXPECT_GT(wb.size(), 0u);
  EXPECT_EQ(zuVarnok_GetExtendedErrorInfo(0, nullptr), 0);
}

// The last argument names each test after its case, so the names must be unique and made of
// characters that gtest allows.
INSTANTIATE_TEST_SUITE_P(
    Cases, Forwarders,
    testing::Values(
        ForwarderCase{"Close", [](ViInt32 s, ViChar* b) { return zuVarnok_CloseInstalledDevicesSession_WB(4711, s, b); },
                      -250200},
        ForwarderCase{"Int32",
                      [](ViInt32 s, ViChar* b) {
                        ViInt32 v;
                        return zuVarnok_GetInstalledDeviceAttributeViInt32_WB(4711, 0, 1, &v, s, b);
                      },
                      -250200},
        ForwarderCase{"String",
                      [](ViInt32 s, ViChar* b) {
                        char v[8];
                        return zuVarnok_GetInstalledDeviceAttributeViString_WB(4711, 0, 1, sizeof v, v, s, b);
                      },
                      -250200},
        ForwarderCase{"Open",
                      [](ViInt32 s, ViChar* b) {
                        // Both output pointers are valid, which leaves the null driver as the
                        // reason for the failure.
                        ViSession h;
                        ViInt32 c;
                        return zuVarnok_OpenInstalledDevicesSession_WB(nullptr, &h, &c, s, b);
                      },
                      -250206}),
    [](const testing::TestParamInfo<ForwarderCase>& info) { return std::string(info.param.name); });

}  // namespace
