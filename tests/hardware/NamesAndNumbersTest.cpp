// SPDX-License-Identifier: MIT
// Names and device numbers that never collide: two USB instruments with one
// serial number, serial numbers that are not UTF-8, ports 1-2 and 1-10, a
// PCI function where a description file's device has its location, and an
// alias that is another device's default name.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "hardware/HardwareRoot.h"
#include "support/MockHardware.h"
#include "sysapi/InstalledSession.h"
#include "zuVarnok.h"

namespace {

using zutest::InstalledSession;
using zutest::MockPci;
using zutest::MockUsb;

class NamesAndNumbers : public ::testing::Test {
 protected:
  void SetUp() override { ZU_REQUIRE_UMOCKDEV(); }

  // Every device's name and number, checking that both are unique.
  static std::map<std::string, int> numbersByName(const InstalledSession& session) {
    std::map<std::string, int> numbers;
    std::set<int> seen;
    for (int i = 0; i < session.count; ++i) {
      const std::string name = session.text(i, ZUVARNOK_ATTR_DEVICE_NAME);
      const int number = session.number(i, ZUVARNOK_ATTR_DEVICE_NUMBER);
      EXPECT_TRUE(numbers.emplace(name, number).second) << "two devices named " << name;
      EXPECT_TRUE(seen.insert(number).second) << "two devices numbered " << number;
    }
    return numbers;
  }

  static std::string resourceName(const std::string& deviceName) {
    char buffer[128] = {};
    EXPECT_EQ(zuVarnok_GetVISAResourceName("dmm", deviceName.c_str(), sizeof buffer, buffer), 0) << deviceName;
    return buffer;
  }

  zutest::HardwareRoot root;
  zutest::MockHardware hardware;
};

TEST_F(NamesAndNumbers, UsbInstrumentsWithOneSerialNumberInNaturalPortOrder) {
  // Plugged in the order of text, which put 1-10 first.
  hardware.add(MockUsb{"pci0000:00/0000:00:14.0/usb1/1-10", 0x2C3D, 0x1B01, "0001", "Box"});
  hardware.add(MockUsb{"pci0000:00/0000:00:14.0/usb1/1-2", 0x2C3D, 0x1B01, "0001", "Box"});
  hardware.add(MockUsb{"pci0000:00/0000:00:14.0/usb1/1-3", 0x2C3D, 0x1B01, "A\xFF", "Box"});
  hardware.add(MockUsb{"pci0000:00/0000:00:14.0/usb1/1-4", 0x2C3D, 0x1B01, "A\xFE", "Caf\xC3\xA9 \xE9"});
  std::map<std::string, int> before;
  {
    InstalledSession session;
    ASSERT_EQ(session.status, 0);
    ASSERT_EQ(session.count, 4);
    before = numbersByName(session);
    const char* const names[] = {"USB2c3d:1b01:0001", "USB2c3d:1b01:A?", "USB2c3d:1b01:A?_2",
                                 "USB2c3d:1b01:0001_2"};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(session.text(i, ZUVARNOK_ATTR_DEVICE_NAME), names[i]) << "1-2 before 1-10";
    // Python: uuid.uuid5(UUID("7d0a8f3c-5b61-4e2a-9c47-1e8b2d6f0a93"), "usb 2c3d:1b01 serial 0001 port 1-10").
    EXPECT_EQ(session.text(3, ZUVARNOK_ATTR_DEVICE_GUID), "{9337633D-BAB5-5230-88B7-86092A192D9E}");
    EXPECT_EQ(session.text(1, ZUVARNOK_ATTR_SERIAL_NUMBER), "A?");
    EXPECT_EQ(session.text(2, ZUVARNOK_ATTR_MODEL_NAME), "Caf\xC3\xA9 ?") << "valid UTF-8 is kept";
  }
  // Every name opens the device it names.
  for (const auto& [name, number] : before) EXPECT_FALSE(resourceName(name).empty()) << name;
  // The first box away, the other is the only one with that serial number,
  // so it is known by the serial number alone, as a box plugged in by itself.
  hardware.remove("/sys/devices/pci0000:00/0000:00:14.0/usb1/1-2");
  InstalledSession session;
  ASSERT_EQ(session.status, 0);
  const auto after = numbersByName(session);
  ASSERT_EQ(after.count("USB2c3d:1b01:0001"), 1u);
  EXPECT_EQ(after.at("USB2c3d:1b01:0001"), before.at("USB2c3d:1b01:0001"));
  EXPECT_EQ(after.at("USB2c3d:1b01:A?_2"), before.at("USB2c3d:1b01:A?_2"));
}

TEST_F(NamesAndNumbers, APciFunctionAndADescriptionFilesDeviceAtItsLocationHaveTwoNumbers) {
  hardware.add(MockPci{"pci0000:00/0000:00:00.0", 0x1C2D, 0x1A2B, 0x1C2D, 0x1A2B});
  // A simulated device without GUID at bus 0, device 0, function 0.
  auto keys = zutest::with(zutest::pxiDevice(), {{"product_id", "0x1A2C"}, {"alias", "SIM"},
                                                 {"bus_number", "0"}, {"socket_number", "0"},
                                                 {"function_number", "0"}});
  keys.erase("guid");
  root.device("simulated", keys);
  InstalledSession session;
  ASSERT_EQ(session.status, 0);
  ASSERT_EQ(session.count, 2);
  const auto numbers = numbersByName(session);
  EXPECT_EQ(numbers.size(), 2u);
  EXPECT_EQ(resourceName("SIM"), resourceName("PCI0000:00:00.0")) << "one location, two devices";
}

TEST_F(NamesAndNumbers, AnAliasThatIsAnotherDevicesDefaultName) {
  root.chassis("chassis1_slot2 = bridge 0000:00:1c.0\n");
  root.aliases("PXI1Slot2 = pci 0000:06:00.0\n");
  hardware.add(MockPci{"pci0000:00/0000:00:1c.0/0000:04:00.0", 0x1C2D, 0x1A2B, 0x1C2D, 0x1A2B});
  hardware.add(MockPci{"pci0000:00/0000:00:1d.0/0000:06:00.0", 0x1C2D, 0x1A2C, 0x1C2D, 0x1A2C});
  InstalledSession session;
  ASSERT_EQ(session.status, 0);
  const auto numbers = numbersByName(session);
  EXPECT_EQ(numbers.size(), 2u);
  EXPECT_EQ(resourceName("PXI1Slot2"), "PXI6::0::INSTR") << "the alias names its device";
  EXPECT_EQ(resourceName("PXI1Slot2_2"), "PXI4::0::INSTR") << "the device in the slot stays reachable";
}

}  // namespace
