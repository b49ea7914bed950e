// SPDX-License-Identifier: MIT
// The description file: what each key feeds, its spellings, and how a
// faulty file is refused.
#include <gmock/gmock.h>

#include <filesystem>

#include "LibraryFixture.h"

namespace {

using ::testing::HasSubstr;

// Writes description files and checks what the library makes of them through its handles.
// Well-formed files go through the fixture's open() and the attribute getters, which compare
// values, accepted spellings and absent keys. Faulty ones go straight to
// CfqGetCurrentConfiguration, since open() expects success; there the result code, the untouched
// handle and the message on stderr are checked. The malformed cases form a table run by one
// parameterised test.
class Zuicfq32Format : public Zuicfq32Test {};

TEST_F(Zuicfq32Format, EveryKeyFeedsItsEntryPoint) {
  // Device 3 stands before device 1, so finding 3 in list[0] shows that the list follows the file
  // and not the numbers. A # inside a value belongs to the value; it starts a comment only at the
  // beginning of a line.
  description.write(R"(# two devices
[device]
device_number = 3
product_type = 588
model = PXI-K40 multifunction # not a comment
serial = 0x01A2B3C4
slot = 4
bus = 2
socket = 7
selected = 1
number_key = 0x10

[device]
device_number = 1
product_type = 383
model =
serial = 4294967295
slot = -1
bus = 0
socket = 0
selected = 0
number_key = 12
)");
  const auto list = devices(open());
  ASSERT_EQ(list.size(), 2u);
  const CfqHandle first = list[0];
  const CfqHandle firstObject = object(first);
  uint32_t number = 0;
  ASSERT_EQ(CfqGetDeviceNumber(first, &number), kCfqSuccess);
  EXPECT_EQ(number, 3u);
  EXPECT_EQ(u32(first, kCfqAttrProductType), 588u);
  EXPECT_EQ(model(first), "PXI-K40 multifunction # not a comment");
  EXPECT_EQ(u32(firstObject, kCfqAttrSerialNumber), 0x01A2B3C4u);
  EXPECT_EQ(u32(firstObject, kCfqAttrSlot), 4u);
  EXPECT_EQ(u32(firstObject, kCfqAttrBusNumber), 2u);
  EXPECT_EQ(u32(firstObject, kCfqAttrSocketNumber), 7u);
  EXPECT_EQ(u32(firstObject, kCfqAttrSelected), 1u);
  EXPECT_EQ(u32(firstObject, kCfqAttrDeviceNumberKey), 0x10u);

  const CfqHandle second = list[1];
  const CfqHandle secondObject = object(second);
  EXPECT_EQ(u32(second, kCfqAttrProductType), 383u);
  // A key with nothing after the equals sign is present with an empty text, and reading it
  // succeeds, unlike reading an absent key.
  EXPECT_EQ(model(second), "");
  EXPECT_EQ(u32(secondObject, kCfqAttrSerialNumber), 0xFFFFFFFFu);
  // Slot -1 is read back through the unsigned getter as its 32-bit two's complement pattern.
  EXPECT_EQ(u32(secondObject, kCfqAttrSlot), 0xFFFFFFFFu);
  EXPECT_EQ(u32(secondObject, kCfqAttrSelected), 0u);
}

TEST_F(Zuicfq32Format, SpellingsCommentsAndLineEndsAreTolerated) {
  // The text starts with a UTF-8 byte order mark and ends its lines with CR LF. Section and key
  // names ignore case and surrounding blanks, and a space or a hyphen in a key counts as an
  // underscore, so "Product Type" sets product_type. 0X1f is read as 31.
  description.write(
      "\xEF\xBB\xBF; written on the target\r\n"
      "  # indented comment\r\n"
      "[ Device ]\r\n"
      "  Product Type\t=\t589  \r\n"
      "number-key=5\r\n"
      "SELECTED = 0X1f\r\n"
      "model = !failsafe\r\n");
  const auto list = devices(open());
  ASSERT_EQ(list.size(), 1u);
  // Begins with "!fail" but is a plain value, because the switch word must stand on its own.
  EXPECT_EQ(model(list[0]), "!failsafe");
  EXPECT_EQ(u32(list[0], kCfqAttrProductType), 589u);
  EXPECT_EQ(u32(object(list[0]), kCfqAttrDeviceNumberKey), 5u);
  EXPECT_EQ(u32(object(list[0]), kCfqAttrSelected), 0x1Fu);
}

TEST_F(Zuicfq32Format, AnAbsentKeyReadsAsNotFoundAndLeavesTheValue) {
  description.write("[device]\nproduct_type = 590\n");
  const CfqHandle device = devices(open()).at(0);
  const CfqHandle settings = object(device);
  for (uint32_t attribute : {kCfqAttrSelected, kCfqAttrSerialNumber, kCfqAttrSlot, kCfqAttrBusNumber,
                             kCfqAttrSocketNumber, kCfqAttrDeviceNumberKey}) {
    // Starts from a marker value, so that a getter storing 0 along with its error would be
    // noticed.
    uint32_t value = 0xFFFFFFFF;
    EXPECT_EQ(CfqGetU32Attrib(settings, attribute, &value), kCfqErrAttributeNotFound) << attribute;
    EXPECT_EQ(value, 0xFFFFFFFFu);
  }
  uint32_t number = 0;
  EXPECT_EQ(CfqGetDeviceNumber(device, &number), kCfqErrAttributeNotFound);
  EXPECT_EQ(number, 0u);
  char buffer[16] = "untouched";
  uint32_t length = sizeof buffer;
  EXPECT_EQ(CfqGetCStringAttrib(device, kCfqAttrModel, buffer, &length), kCfqErrAttributeNotFound);
  EXPECT_STREQ(buffer, "untouched");
}

TEST_F(Zuicfq32Format, NoFileOrAnEmptyFileIsAnEmptyConfiguration) {
  EXPECT_TRUE(devices(open()).empty());  // not even a system folder
  // A file holding only comments and blank lines must open successfully too, as open() checks, and
  // list no devices.
  description.write("# nothing configured\n\n");
  EXPECT_TRUE(devices(open()).empty());
}

TEST_F(Zuicfq32Format, AnUnreadableFileFailsTheOpenAndSaysWhy) {
  // Creates a directory where the file should be. This fails to read even for root, whom file
  // permissions would not stop.
  std::filesystem::create_directories(description.path());
  CfqHandle configuration = 0;
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(CfqGetCurrentConfiguration(&configuration), kCfqErrUnreadableFile);
  EXPECT_THAT(::testing::internal::GetCapturedStderr(), HasSubstr("cannot read " + description.path().string()));
  EXPECT_EQ(configuration, 0u);
}

// line is where the fault must be reported, counted from 1, and message is a part of the expected
// text.
struct MalformedCase {
  const char* text;
  int line;
  const char* message;
  // Printing through PrintToString escapes the line breaks, so the case shows on one line.
  friend void PrintTo(const MalformedCase& c, std::ostream* os) { *os << ::testing::PrintToString(std::string(c.text)); }
};

class Zuicfq32Malformed : public Zuicfq32Test, public ::testing::WithParamInterface<MalformedCase> {};

TEST_P(Zuicfq32Malformed, FailsTheOpenAndSaysWhereOnStderr) {
  description.write(GetParam().text);
  CfqHandle configuration = 0;
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(CfqGetCurrentConfiguration(&configuration), kCfqErrMalformedFile);
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(configuration, 0u);
  EXPECT_THAT(said, HasSubstr("devices.ini:" + std::to_string(GetParam().line) + ": "));
  EXPECT_THAT(said, HasSubstr(GetParam().message));
}

INSTANTIATE_TEST_SUITE_P(
    Faults, Zuicfq32Malformed,
    ::testing::Values(
        MalformedCase{"product_type = 1\n", 1, "before any [device]"},
        MalformedCase{"[device]\n[devices]\n", 2, "unknown section [devices]"},
        MalformedCase{"[device\n", 1, "must end with ']'"},
        MalformedCase{"[device]\nproduct_type 588\n", 2, "expected 'key = value'"},
        MalformedCase{"[device]\n = 5\n", 2, "key is missing"},
        MalformedCase{"[device]\ncolour = red\n", 2, "unknown key 'colour'"},
        MalformedCase{"[device]\nslot = three\n", 2, "'slot' needs a 32-bit number"},
        MalformedCase{"[device]\nslot = 0x100000000\n", 2, "needs a 32-bit number"},
        MalformedCase{"[device]\nslot = -2147483649\n", 2, "needs a 32-bit number"},
        MalformedCase{"[device]\nbus = 1 # two\n", 2, "'bus' needs a 32-bit number"},
        MalformedCase{"[device]\nbus = 1\n\nBUS = 2\n", 4, "set twice"},
        MalformedCase{"[device]\ndevice_number = 1\n[device]\ndevice_number = 1\n", 3,
                      "device number 1 is already used by the [device] at line 1"},
        MalformedCase{"[device]\nserial = !fail\n", 2, "non-zero 32-bit failure code"},
        MalformedCase{"[device]\nserial = !fail 0\n", 2, "non-zero 32-bit failure code"},
        MalformedCase{"[device]\nobject = 1\n", 2, "'object' takes only '!fail <code>'"},
        MalformedCase{"[fail]\nCfqGetEverything = 1\n", 2, "unknown entry point 'CfqGetEverything'"},
        MalformedCase{"[fail]\nCfqIsCurrentConfigCurrent = 1\n", 2, "unknown entry point"},
        MalformedCase{"[fail]\nCfqGetDevices = 1\n[fail]\ncfqgetdevices = 2\n", 4, "set twice in [fail]"}));

}  // namespace
