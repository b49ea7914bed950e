// SPDX-License-Identifier: MIT
// The failure switches: a per-device "!fail <code>" in place of a value and
// a [fail] section for every call of one entry point.
#include <functional>
#include <ostream>
#include <string>
#include <utility>

#include "LibraryFixture.h"

namespace {

// A call of the device factory's walk, given the device and its object.
using Call = std::function<int32_t(CfqHandle device, CfqHandle object, uint32_t& out)>;

// Ignores the object it is given, because this is the call that produces one.
const Call kGetObject = [](CfqHandle device, CfqHandle, uint32_t& out) {
  return CfqGetObject(device, 1, 0x19, 0, 0, 0, &out);
};
// onObject picks the handle that is asked. The lambda captures by value because it outlives the
// parameters of this function.
Call u32Of(bool onObject, uint32_t attribute) {
  return [=](CfqHandle device, CfqHandle object, uint32_t& out) {
    return CfqGetU32Attrib(onObject ? object : device, attribute, &out);
  };
}
const Call kGetDeviceNumber = [](CfqHandle device, CfqHandle, uint32_t& out) {
  return CfqGetDeviceNumber(device, &out);
};
// Turns a text result into the number the tests compare. If the buffer still holds the marker
// text, out becomes 0xFFFFFFFF, the value the tests start with; any other content gives 0. A
// failing call that wrote to the buffer is therefore noticed just like one that wrote to a number.
const Call kGetModel = [](CfqHandle device, CfqHandle, uint32_t& out) {
  char buffer[256] = "untouched";
  uint32_t length = sizeof buffer;
  const int32_t result = CfqGetCStringAttrib(device, kCfqAttrModel, buffer, &length);
  out = std::string(buffer) == "untouched" ? 0xFFFFFFFF : 0;
  return result;
};

// A device with every key; failingKey, when given, reads "!fail -50300".
std::string deviceText(int number, const std::string& failingKey = "") {
  // device_number and object are not in this table: the first varies with the device, and the
  // second has no ordinary value to give.
  const std::pair<const char*, const char*> keys[] = {
      {"product_type", "588"}, {"model", "PXI-K40"}, {"serial", "0x1234"}, {"slot", "2"},
      {"bus", "3"},            {"socket", "4"},      {"selected", "1"},    {"number_key", "9"}};
  // Devices in one file need different numbers, since a repeated number makes the whole file
  // malformed.
  std::string text = "[device]\ndevice_number = " +
                     (failingKey == "device_number" ? "!fail -50300" : std::to_string(number)) + "\n";
  for (const auto& [key, value] : keys) text += std::string(key) + " = " + (key == failingKey ? "!fail -50300" : value) + "\n";
  // Written only when it is the failing key, because object accepts nothing but a "!fail <code>"
  // value.
  if (failingKey == "object") text += "object = !fail -50300\n";
  return text;
}

// Device 1 without any switch, placed first in each description so that a test can see whether a
// switch reaches beyond its target.
const std::string kHealthyDevice = deviceText(1);

struct DeviceSwitch {
  const char* key;
  Call call;
  // Makes gtest print the key for a failing parameter, not the raw bytes of the struct.
  friend void PrintTo(const DeviceSwitch& s, std::ostream* os) { *os << s.key; }
};

class Zuicfq32DeviceSwitch : public Zuicfq32Test, public ::testing::WithParamInterface<DeviceSwitch> {};

// For the key "slot", device 1 has "slot = 2" and device 2 has "slot = !fail -50300". The same
// call must then succeed on list[0] and return -50300 on list[1] with out still 0xFFFFFFFF.
TEST_P(Zuicfq32DeviceSwitch, FailsThatCallOfThatDeviceOnly) {
  description.write(kHealthyDevice + deviceText(2, GetParam().key));
  const auto list = devices(open());
  ASSERT_EQ(list.size(), 2u);
  for (size_t i = 0; i < list.size(); ++i) {
    CfqHandle settings = 0;
    // The result goes unchecked because in the "object" case this call fails for device 2.
    // settings is then of no use, but kGetObject does not read it.
    CfqGetObject(list[i], 1, 0x19, 0, 0, 0, &settings);
    uint32_t out = 0xFFFFFFFF;
    const int32_t result = GetParam().call(list[i], settings, out);
    if (i == 0) {
      EXPECT_EQ(result, kCfqSuccess);
    } else {
      EXPECT_EQ(result, -50300);
      EXPECT_EQ(out, 0xFFFFFFFFu) << "a failing call leaves its output alone";
    }
  }
}

// Product type, device number and model are asked of the device handle, the other attributes of
// its settings object. The last argument names each test after its key, so the keys must stay
// unique.
INSTANTIATE_TEST_SUITE_P(
    FactoryWalk, Zuicfq32DeviceSwitch,
    ::testing::Values(DeviceSwitch{"object", kGetObject}, DeviceSwitch{"selected", u32Of(true, kCfqAttrSelected)},
                      DeviceSwitch{"product_type", u32Of(false, kCfqAttrProductType)},
                      DeviceSwitch{"device_number", kGetDeviceNumber}, DeviceSwitch{"model", kGetModel},
                      DeviceSwitch{"serial", u32Of(true, kCfqAttrSerialNumber)},
                      DeviceSwitch{"slot", u32Of(true, kCfqAttrSlot)},
                      DeviceSwitch{"bus", u32Of(true, kCfqAttrBusNumber)},
                      DeviceSwitch{"socket", u32Of(true, kCfqAttrSocketNumber)},
                      DeviceSwitch{"number_key", u32Of(true, kCfqAttrDeviceNumberKey)}),
    [](const auto& info) { return std::string(info.param.key); });

// entry serves as the key written to the [fail] section and as the name of the test.
struct EntrySwitch {
  const char* entry;
  Call call;
  friend void PrintTo(const EntrySwitch& s, std::ostream* os) { *os << s.entry; }
};

class Zuicfq32EntrySwitch : public Zuicfq32Test, public ::testing::WithParamInterface<EntrySwitch> {};

// Unlike a device's own switch, the section applies to both devices, so each call must return 7,
// the value of the hexadecimal 0x7 in the file.
TEST_P(Zuicfq32EntrySwitch, FailsEveryCallOfThatEntryOnly) {
  description.write(kHealthyDevice + deviceText(2) + "[fail]\n" + GetParam().entry + " = 0x7\n");
  const auto list = devices(open());
  ASSERT_EQ(list.size(), 2u);
  for (CfqHandle device : list) {
    CfqHandle settings = 0;
    const int32_t objectResult = CfqGetObject(device, 1, 0x19, 0, 0, 0, &settings);
    uint32_t out = 0xFFFFFFFF;
    EXPECT_EQ(GetParam().call(device, settings, out), 7);
    // Getting the object must still work when another entry point is switched, which shows that
    // the switch stays with its own entry.
    if (std::string(GetParam().entry) != "CfqGetObject") {
      EXPECT_EQ(objectResult, kCfqSuccess);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Entries, Zuicfq32EntrySwitch,
    ::testing::Values(EntrySwitch{"CfqGetObject", kGetObject},
                      EntrySwitch{"CfqGetU32Attrib", u32Of(true, kCfqAttrSelected)},
                      EntrySwitch{"CfqGetDeviceNumber", kGetDeviceNumber},
                      EntrySwitch{"CfqGetCStringAttrib", kGetModel}),
    [](const auto& info) { return std::string(info.param.entry); });

// Covers the entry points that work on the configuration itself, which do not fit the device and
// object arguments of Call.
class Zuicfq32ConfigurationSwitch : public Zuicfq32Test {};

TEST_F(Zuicfq32ConfigurationSwitch, FailsTheOpenWithoutAHandle) {
  // The entry name is in lower case because names in this section ignore case. The code exceeds
  // the largest int32_t, so its 32 bits are kept and the call returns -2147483647.
  description.write(kHealthyDevice + "[fail]\ncfqgetcurrentconfiguration = 0x80000001\n");
  CfqHandle configuration = 0;
  EXPECT_EQ(CfqGetCurrentConfiguration(&configuration), static_cast<int32_t>(0x80000001u));
  EXPECT_EQ(configuration, 0u);
}

TEST_F(Zuicfq32ConfigurationSwitch, FailsTheListAndTheLookups) {
  // Each entry point gets its own code, so a result tells which switch answered. Opening is not
  // switched and must still succeed.
  description.write(kHealthyDevice +
                        "[fail]\nCfqGetDevices = 5\nCfqGetDevice = 6\nCfqDestroy = 8\n");
  const CfqHandle configuration = open();
  CfqHandle list[4] = {};
  // Passed in as the capacity of the list; the failing call must leave it at 4 and not store a
  // number of devices.
  uint32_t count = 4;
  EXPECT_EQ(CfqGetDevices(configuration, list, &count), 5);
  EXPECT_EQ(count, 4u);
  CfqHandle device = 0;
  EXPECT_EQ(CfqGetDevice(configuration, 1, &device), 6);
  EXPECT_EQ(CfqDestroy(configuration), 8);
  EXPECT_EQ(CfqGetDevice(configuration, 1, &device), 6) << "a failed destroy keeps the configuration";
}

}  // namespace
