// SPDX-License-Identifier: MIT
// The description cache's encoding: every description comes back as it
// was parsed, whatever its values.
#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "descriptions/DescriptionEncoding.h"

namespace zusys {
namespace {

// Checks that a device description survives encoding and decoding, and that damaged bytes are
// refused. Descriptions come from parsed text or, for contents the parser does not give, are
// filled in by hand; each is encoded, decoded and compared field by field. The refusal test starts
// from a valid encoding and spoils it.
DeviceDescription parsed(const std::string& text) {
  auto result = parseDeviceDescription(text);
  const auto* device = std::get_if<DeviceDescription>(&result);
  // Records the failure and returns an empty description, so the calling test goes on and may
  // report further mismatches.
  if (device == nullptr) {
    ADD_FAILURE() << "not a description: " << text;
    return {};
  }
  return *device;
}

void expectSame(const DeviceDescription& a, const DeviceDescription& b) {
  EXPECT_EQ(a.expert, b.expert);
  // Ends this helper when the sizes differ. The loop below tests only the first iterator's end, so
  // equal sizes keep the second one in range.
  ASSERT_EQ(a.properties.size(), b.properties.size());
  for (auto x = a.properties.begin(), y = b.properties.begin(); x != a.properties.end(); ++x, ++y) {
    EXPECT_EQ(x->first, y->first);
    EXPECT_EQ(x->second.failure, y->second.failure) << std::hex << x->first;
    EXPECT_TRUE(x->second.value == y->second.value) << std::hex << x->first;
  }
}

TEST(DescriptionEncoding, EveryParsedDescriptionComesBackAsItWas) {
  const char* texts[] = {
      "expert = samplex\nis_device = 1\npresent = 1\nproduct_id = 0x1000\nname = Dev7\nmodel = Model-1000\n"
      "serial_number = 1007b\nbus_type = 8\nslot = 5\n",
      // Extremes of the numbers, a GUID, texts beyond ASCII and empty.
      "expert = pxi\nextra_value_1 = -2147483648\nextra_value_2 = -1\nproduct_id = 4294967295\n"
      "guid = {00112233-4455-6677-8899-aabbccddeeff}\nname = Mess\xc3\xa9g\xc3\xa9r\xe6\xb8\xac\n"
      "alias = \"\"\nmodel = \"  quoted  \"\n",
      "expert = m\xc3\xa9sure\nname = x\n",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    const DeviceDescription device = parsed(text);
    const auto decoded = decodeDescription(encodeDescription(device));
    // Has to be an assertion, as the next line dereferences the result.
    ASSERT_TRUE(decoded.has_value());
    expectSame(device, *decoded);
  }
}

// What no parse gives, as the hardware expert's descriptions may hold it.
TEST(DescriptionEncoding, FailuresUnknownPropertiesAndLoneSurrogatesComeBack) {
  DeviceDescription device;
  device.expert = "hardware";
  // Holds a failure and a value together, and both must come back. The text is a lone high
  // surrogate followed by z, so an encoding that went through strict UTF-8 would lose it.
  device.properties[kZuSysPropSerialNumber] = PropertySetting{kZuSysPropertyAbsent, std::u16string(u"\xD800z")};
  device.properties[kZuSysPropSlot] = PropertySetting{kZuSysOk, int32_t{-7}};
  // An identifier and failure code that the encoding has to carry as plain numbers, without
  // knowing them.
  device.properties[0xFEEDFACE] = PropertySetting{static_cast<ZuSysResult>(0x80040372u), uint32_t{3}};
  const auto decoded = decodeDescription(encodeDescription(device));
  ASSERT_TRUE(decoded.has_value());
  expectSame(device, *decoded);
}

TEST(DescriptionEncoding, BytesNoEncodingGaveAreRefused) {
  const std::string good = encodeDescription(parsed("expert = samplex\nname = Dev7\nslot = 5\n"));
  // Tries no bytes, a valid encoding without its last byte, the same with one byte too many, and a
  // short handmade string. The decoder must therefore use up its input exactly.
  for (const std::string& bytes : {std::string(), good.substr(0, good.size() - 1), good + "\x7f",
                                   std::string("\x01s\x01\x01\xff\xff\xff\xff\xff", 9)}) {
    EXPECT_FALSE(decodeDescription(bytes).has_value()) << testing::PrintToString(bytes);
  }
}

}  // namespace
}  // namespace zusys
