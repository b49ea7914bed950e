// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "support/TempRoot.h"
#include "zuvarnok/zuvarnok.hpp"

namespace {

// Pairs two product numbers with two models. The second number has its highest bit set, so it
// would turn negative if it were read as a signed value.
constexpr const char* kRegistration =
    "(driverRegistration ((version 1) (namesToMatch (exampleDmm)) (specificDriver exampleDmm) (iviClass IviDmm)"
    " (driverName EXAMPLE-DMM) (products ((SamplexDevices (0x1A1 Model-100 0xFFFFFFF0 Model-200))))))\n";
// The product number is that of Model-100, the first registered product. Bus 2 and socket 13 come
// back in the resource name as PXI2::13::INSTR; the slot, 3, plays no part in it.
constexpr const char* kDevice =
    "expert = samplex\nis_device = 1\npresent = 1\nproduct_id = 0x1A1\nname = PXI1Slot3\nmodel = Model-100\n"
    "serial_number = 01A1C0DE\nbus_type = 1\nchassis = PXI1\nslot = 3\nbus_number = 2\nsocket_number = 13\n"
    "function_number = 0\n";

// GoogleTest builds a new fixture for each test, so each starts with its own root holding one
// registration, one device and one version file, and may overwrite them freely.
class CppHeader : public ::testing::Test {
 protected:
  void SetUp() override {
    root_.write("system/shared/zuVarnok/exampleDmm.mir", kRegistration);
    root_.write("system/zusysapi/devices/pxi1-slot3.ini", kDevice);
    // The line end is there on purpose: the tests tell the trimmed version from the raw text by
    // it. The file is named after the registration's driverName, not after the driver's
    // identifier.
    root_.write("system/shared/zuVarnok/version/EXAMPLE-DMM.txt", "1.2.3\r\n");
  }
  zutest::TempRoot root_;
};

TEST_F(CppHeader, SupportedDevicesHaveTypedValuesAndEmptyUnknowns) {
  // The registration spells the driver exampleDmm, so the lookup has to ignore case.
  zuvarnok::Session session = zuvarnok::Session::supported("EXAMPLEDMM");
  ASSERT_EQ(session.size(), 2);
  const zuvarnok::Device second = session.device(1);
  EXPECT_EQ(second.model(), "Model-200");
  EXPECT_EQ(second.productId(), 0xFFFFFFF0u);  // unsigned, as the file writes it
  EXPECT_EQ(second.iviClass(), "IviDmm");
  // A supported model is no installed device and has no place. The typed getters say so with an
  // empty optional, while the plain integer read below gives -1 for the same slot.
  EXPECT_EQ(second.slot(), std::nullopt);
  EXPECT_EQ(second.deviceNumber(), std::nullopt);
  EXPECT_EQ(second.integer(zuvarnok::Attribute::Slot), -1);
  EXPECT_TRUE(session.configurationCurrent());
}

TEST_F(CppHeader, InstalledDeviceWithVersionAndResourceName) {
  zuvarnok::Session session = zuvarnok::Session::installed("exampleDmm");
  ASSERT_EQ(session.size(), 1);
  const zuvarnok::Device device = session.devices().front();
  EXPECT_EQ(device.name(), "PXI1Slot3");
  EXPECT_EQ(device.slot(), 3);
  EXPECT_EQ(device.socket(), 13);
  // The version without its line end; the C getter keeps the bytes.
  EXPECT_EQ(device.driverVersion(), "1.2.3");
  EXPECT_EQ(device.text(zuvarnok::Attribute::DriverVersion), "1.2.3\r\n");
  EXPECT_EQ(device.resourceName(), "PXI2::13::INSTR");
  // The free function reaches the same answer from the driver and device names alone, without a
  // session opened by the caller.
  EXPECT_EQ(zuvarnok::resourceName("exampleDmm", "PXI1Slot3"), "PXI2::13::INSTR");
}

TEST_F(CppHeader, TextsOfEveryLengthAreReadWhole) {
  // Around the size the header reads a text with at first, and far beyond it.
  for (const size_t length : {size_t{1}, size_t{255}, size_t{256}, size_t{257}, size_t{5000}}) {
    SCOPED_TRACE(length);
    std::string version(length, 'v');
    // The last character differs from the rest, so the comparison also proves that the true end of
    // the text arrived. With length 1 the text is just "x".
    version.back() = 'x';
    root_.write("system/shared/zuVarnok/version/EXAMPLE-DMM.txt", version);
    zuvarnok::Session session = zuvarnok::Session::installed("exampleDmm");
    ASSERT_EQ(session.size(), 1);
    EXPECT_EQ(session.device(0).text(zuvarnok::Attribute::DriverVersion), version);
    // A short text read after the long one must come back whole and without leftovers.
    EXPECT_EQ(session.device(0).name(), "PXI1Slot3");
  }
}

TEST_F(CppHeader, FailuresCarryCodeNameAndDescription) {
  // The lambdas capture nothing, so they convert to plain function pointers, and each opens the
  // session it needs. The description is only a part of the expected text. The resource case fails
  // on the case of the device name alone: pxi1slot3 is not PXI1Slot3, although driver names are
  // matched without regard to case.
  const struct {
    const char* what;
    ViStatus code;
    const char* name;
    const char* description;
    void (*call)();
  } cases[] = {
      {"index", ZUVARNOK_ERROR_INDEX_OUT_OF_RANGE, "INDEX_OUT_OF_RANGE", "The device index is out of the range",
       [] {
         const auto session = zuvarnok::Session::supported("exampleDmm");
         // The driver has two products, so the valid indexes are 0 and 1, and 2 is the first one
         // beyond them.
         session.device(2).name(); }},
      {"type", ZUVARNOK_ERROR_WRONG_ATTRIBUTE_TYPE, "WRONG_ATTRIBUTE_TYPE", "Mismatched attribute type",
       [] {
         const auto session = zuvarnok::Session::supported("exampleDmm");
         // The model name is a text, so asking for it as an integer is a mismatch of types and not
         // an unknown attribute.
         session.device(0).integer(zuvarnok::Attribute::ModelName); }},
      {"attribute", ZUVARNOK_ERROR_ATTRIBUTE_NOT_FOUND, "ATTRIBUTE_NOT_FOUND", "does not refer to a valid",
       [] {
         const auto session = zuvarnok::Session::supported("exampleDmm");
         session.device(0).text(static_cast<zuvarnok::Attribute>(19)); }},
      {"resource", ZUVARNOK_ERROR_DEVICE_NOT_FOUND, "DEVICE_NOT_FOUND", "was not found in the system",
       [] { zuvarnok::resourceName("exampleDmm", "pxi1slot3"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      c.call();
      // Records the failure without throwing, so the handler below does not run and the loop goes
      // on to the next case.
      ADD_FAILURE() << "no failure";
    } catch (const zuvarnok::Error& error) {
      EXPECT_EQ(error.code(), c.code);
      EXPECT_STREQ(error.name(), c.name);
      EXPECT_NE(error.description().find(c.description), std::string::npos) << error.description();
      EXPECT_NE(std::string(error.what()).find(std::to_string(c.code)), std::string::npos);
    }
  }
}

TEST_F(CppHeader, ASessionClosesOnceWhereverItWasMoved) {
  zuvarnok::Session first = zuvarnok::Session::supported("exampleDmm");
  // The bare handle is kept so that the C function can be asked about it after the wrapper has
  // closed it.
  const ViSession handle = first.handle();
  zuvarnok::Session second = std::move(first);
  // Looking at the moved-from session is intended: it must know that it no longer owns the handle,
  // or both objects would close it.
  EXPECT_FALSE(first.isOpen());
  EXPECT_TRUE(second.isOpen());
  second.close();
  second.close();  // nothing to do
  // The handle is gone: a plain close of it fails.
  EXPECT_EQ(zuVarnok_CloseInstalledDevicesSession(handle), ZUVARNOK_ERROR_INVALID_SESSION);
  try {
    // Expected to throw, with the same code that the C function returned for the closed handle.
    second.configurationCurrent();
    ADD_FAILURE() << "a closed session answered";
  } catch (const zuvarnok::Error& error) {
    EXPECT_EQ(error.code(), ZUVARNOK_ERROR_INVALID_SESSION);
  }
}

TEST(CppHeaderText, DescriptionsInCodePage1252BecomeUtf8) {
  // The byte E9 is U+00E9 and becomes C3 A9; 80 is the euro sign, U+20AC, and becomes E2 82 AC. 9D
  // has no character in the code page and is passed on as the control character U+009D, C2 9D.
  EXPECT_EQ(zuvarnok::detail::utf8FromCp1252("caf\xE9 \x80 \x9D"), "caf\xC3\xA9 \xE2\x82\xAC \xC2\x9D");
}

}  // namespace
