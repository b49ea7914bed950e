// SPDX-License-Identifier: MIT
// Installed-devices sessions over mocked PCI, PCI Express, PXI and USB
// hardware: every attribute, the resource names and the device numbers.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "hardware/HardwareRoot.h"
#include "support/MockHardware.h"
#include "sysapi/InstalledSession.h"
#include "zuVarnok.h"

namespace {

using zutest::InstalledSession;
using zutest::MockPci;
using zutest::MockUsb;

// A PXI Express chassis whose slot 2 is a downstream port of its switch and
// whose slot 5 is given by bus and device number; two cards outside it, one
// in a slot the firmware numbers; USB devices with and without serial
// numbers; and devices the session must not list.
class InstalledHardware : public ::testing::Test {
 protected:
  void SetUp() override {
    ZU_REQUIRE_UMOCKDEV();
    root.chassis(
        "chassis1_slot2 = bridge 0000:00:1c.0/00.0/01.0\n"
        "chassis1_slot5 = bus 12 device 0\n");
    root.aliases("DMM-A = pci 0000:0a:00.0\nScope = usb 2c3d:1b01 01A1C0DE\n");
    hardware.add(MockPci{"pci0000:00/0000:00:1c.0", 0x8086, 0xA110, 0x8086, 0x7270});
    hardware.add(MockPci{"pci0000:00/0000:00:1c.0/0000:05:00.0/0000:06:01.0/0000:07:00.0", 0x1C2D,
                         0x7357, 0x1C2D, 0x1A2B, "PXIe Card B"});
    hardware.add(MockPci{"pci0000:00/0000:00:1d.0/0000:0a:00.0", 0x1C2D, 0x1A2C, 0x8086, 0x0001, "Card C"});
    hardware.add(MockPci{"pci0000:00/0000:00:1e.0/0000:0b:00.0", 0x1C2D, 0x1A2D, 0x1C2D, 0x1A2D});
    hardware.add(MockPci{"pci0000:00/0000:00:1f.0/0000:0c:00.1", 0x1C2D, 0x7357, 0x1C2D, 0x7357, "Card 210"});
    hardware.addPhysicalSlot("4", "0000:0a:00");
    hardware.add(MockUsb{"pci0000:00/0000:00:14.0/usb1/1-2", 0x2C3D, 0x1B01, "01A1C0DE", "USB Box"});
    hardware.add(MockUsb{"pci0000:00/0000:00:14.0/usb1/1-3", 0x2C3D, 0x1B01, "", "USB Box"});
    // Another vendor with a registered product number, and a configured
    // vendor's product that no registration lists.
    hardware.add(MockPci{"pci0000:00/0000:00:1b.0", 0x8086, 0x1A2B, 0x8086, 0x1A2B});
    hardware.add(MockUsb{"pci0000:00/0000:00:14.0/usb1/1-4", 0x046D, 0x1B01, "X"});
    hardware.add(MockPci{"pci0000:00/0000:00:1e.0/0000:0b:00.1", 0x1C2D, 0x7777, 0x1C2D, 0x7777});
  }

  // Device index by name.
  std::map<std::string, int> indexByName(const InstalledSession& session) const {
    std::map<std::string, int> names;
    for (int i = 0; i < session.count; ++i) names[session.text(i, ZUVARNOK_ATTR_DEVICE_NAME)] = i;
    return names;
  }

  zutest::HardwareRoot root;
  zutest::MockHardware hardware;
};

std::string resourceName(const char* deviceName) {
  char buffer[64] = {};
  EXPECT_EQ(zuVarnok_GetVISAResourceName("dmm", deviceName, sizeof buffer, buffer), 0) << deviceName;
  return buffer;
}

TEST_F(InstalledHardware, EveryAttributeComesFromTheHardware) {
  InstalledSession session;
  ASSERT_EQ(session.status, 0);
  ASSERT_EQ(session.count, 6);
  struct Expected {
    const char* name;
    const char* model;
    const char* serial;
    int product, slot, chassis, bus, socket, function, value1, value2;
  };
  constexpr int kNone = -1;  // 0xFFFFFFFF read as ViInt32
  const Expected expected[] = {
      // In chassis 1, slot 2, behind the switch port; product number from the subsystem.
      {"PXI1Slot2", "PXIe Card B", "", 0x1A2B, 2, 1, 7, 0, 0, 0x1C2D, 0x1C2D1A2B},
      // In the firmware's slot 4; another subsystem vendor, so the device id.
      {"DMM-A", "Card C", "", 0x1A2C, 4, kNone, 10, 0, 0, 0x1C2D, static_cast<int>(0x80860001u)},
      {"PCI0000:0b:00.0", "PCI device 1c2d:1a2d", "", 0x1A2D, kNone, kNone, 11, 0, 0, 0x1C2D, 0x1C2D1A2D},
      // The library fixes the model of product 0x7357.
      {"PXI1Slot5", "PXI-M210", "", 0x7357, 5, 1, 12, 0, 1, 0x1C2D, 0x1C2D7357},
      {"Scope", "USB Box", "01A1C0DE", 0x1B01, 0, 0, 0, 0, 0, 0x2C3D, 0x0100},
      {"USB1-3", "USB Box", "", 0x1B01, 0, 0, 0, 0, 0, 0x2C3D, 0x0100},
  };
  for (int i = 0; i < session.count; ++i) {
    const Expected& e = expected[i];
    SCOPED_TRACE(e.name);
    EXPECT_EQ(session.text(i, ZUVARNOK_ATTR_DEVICE_NAME), e.name);
    EXPECT_EQ(session.text(i, ZUVARNOK_ATTR_MODEL_NAME), e.model);
    EXPECT_EQ(session.text(i, ZUVARNOK_ATTR_SERIAL_NUMBER), e.serial);
    EXPECT_EQ(session.text(i, ZUVARNOK_ATTR_IVI_CLASS), "IviDmm");
    EXPECT_EQ(session.text(i, ZUVARNOK_ATTR_SPECIFIC_DRIVER), "dmmDrv");
    EXPECT_EQ(session.text(i, ZUVARNOK_ATTR_DRIVER_VERSION), "2.0");
    EXPECT_EQ(session.number(i, ZUVARNOK_ATTR_PRODUCT_ID), e.product);
    EXPECT_EQ(session.number(i, ZUVARNOK_ATTR_SLOT), e.slot);
    EXPECT_EQ(session.number(i, ZUVARNOK_ATTR_CHASSIS), e.chassis);
    EXPECT_EQ(session.number(i, ZUVARNOK_ATTR_BUS), e.bus);
    EXPECT_EQ(session.number(i, ZUVARNOK_ATTR_SOCKET), e.socket);
    EXPECT_EQ(session.number(i, ZUVARNOK_ATTR_FUNCTION), e.function);
    EXPECT_EQ(session.number(i, ZUVARNOK_ATTR_SERVICE_VALUE_1), e.value1);
    EXPECT_EQ(session.number(i, ZUVARNOK_ATTR_SERVICE_VALUE_2), e.value2);
  }
  // Every device is numbered by its GUID, Python's uuid.uuid5(UUID("7d0a8f3c-5b61-4e2a-9c47-1e8b2d6f0a93"),
  // name): "pci <address>" for a PCI function, "usb 2c3d:1b01 serial 01A1C0DE", and
  // "usb 2c3d:1b01 port 1-3" for the box without serial number.
  EXPECT_EQ(session.text(0, ZUVARNOK_ATTR_DEVICE_GUID), "{0912B5FD-E894-55D7-903A-D1200E30731D}");
  EXPECT_EQ(session.text(1, ZUVARNOK_ATTR_DEVICE_GUID), "{7EEB07F6-91F6-5C81-BA16-65FE4D20BB16}");
  EXPECT_EQ(session.text(2, ZUVARNOK_ATTR_DEVICE_GUID), "{2B8A4D85-EA6E-523E-B98E-B57C5C26195B}");
  EXPECT_EQ(session.text(3, ZUVARNOK_ATTR_DEVICE_GUID), "{12E8FEB0-34F6-55FF-878E-9738FFFC4213}");
  EXPECT_EQ(session.text(4, ZUVARNOK_ATTR_DEVICE_GUID), "{8F2448A4-2EE6-55C7-ADC6-5F1516A07C33}");
  EXPECT_EQ(session.text(5, ZUVARNOK_ATTR_DEVICE_GUID), "{FE170FE5-3E04-5A0C-9ED2-448BD69FDB6F}");
  for (int i = 0; i < session.count; ++i)
    EXPECT_EQ(session.number(i, ZUVARNOK_ATTR_DEVICE_NUMBER), i + 1);
}

TEST_F(InstalledHardware, ResourceNamesGiveThePciLocationOrTheUsbIds) {
  EXPECT_EQ(resourceName("PXI1Slot2"), "PXI7::0::INSTR");
  EXPECT_EQ(resourceName("DMM-A"), "PXI10::0::INSTR");
  EXPECT_EQ(resourceName("PCI0000:0b:00.0"), "PXI11::0::INSTR");
  EXPECT_EQ(resourceName("PXI1Slot5"), "PXI12::0::1::INSTR") << "function 1 of its card";
  EXPECT_EQ(resourceName("Scope"), "USB0::0x2C3D::0x1B01::01A1C0DE::RAW") << "no USBTMC interface";
}

TEST_F(InstalledHardware, AUsbDeviceKeepsItsNumberOnAnotherPortAndAPciDeviceInItsPlace) {
  std::map<std::string, int> before;
  {
    InstalledSession session;
    ASSERT_EQ(session.status, 0);
    for (const auto& [name, index] : indexByName(session))
      before[name] = session.number(index, ZUVARNOK_ATTR_DEVICE_NUMBER);
  }
  // The serial-numbered box and the card in slot 2 change places with others.
  hardware.remove("/sys/devices/pci0000:00/0000:00:14.0/usb1/1-2");
  hardware.remove("/sys/devices/pci0000:00/0000:00:14.0/usb1/1-3");
  hardware.add(MockUsb{"pci0000:00/0000:00:14.0/usb2/2-1", 0x2C3D, 0x1B01, "01A1C0DE", "USB Box"});
  hardware.add(MockUsb{"pci0000:00/0000:00:14.0/usb1/1-2", 0x2C3D, 0x1B01, "", "USB Box"});
  InstalledSession session;
  ASSERT_EQ(session.status, 0);
  const auto after = indexByName(session);
  ASSERT_EQ(after.count("Scope"), 1u);
  EXPECT_EQ(session.number(after.at("Scope"), ZUVARNOK_ATTR_DEVICE_NUMBER), before.at("Scope"));
  EXPECT_EQ(session.number(after.at("PXI1Slot2"), ZUVARNOK_ATTR_DEVICE_NUMBER), before.at("PXI1Slot2"));
  // A box without serial number is known by its port only: on the port the
  // other one had, it is a new device.
  ASSERT_EQ(after.count("USB1-2"), 1u);
  const int moved = session.number(after.at("USB1-2"), ZUVARNOK_ATTR_DEVICE_NUMBER);
  EXPECT_NE(moved, before.at("USB1-3"));
  EXPECT_NE(moved, before.at("Scope"));
}

TEST_F(InstalledHardware, DescriptionFileDevicesAreListedFirst) {
  root.device("simulated", zutest::with(zutest::pxiDevice(), {{"product_id", "0x1A2B"}, {"alias", "SIM"}}));
  InstalledSession session;
  ASSERT_EQ(session.status, 0);
  ASSERT_EQ(session.count, 7);
  EXPECT_EQ(session.text(0, ZUVARNOK_ATTR_DEVICE_NAME), "SIM");
  EXPECT_EQ(session.text(1, ZUVARNOK_ATTR_DEVICE_NAME), "PXI1Slot2");
}

TEST_F(InstalledHardware, WithoutHardwareIniNothingOfTheHardwareIsListed) {
  std::filesystem::remove(root / "system/zusysapi/hardware.ini");
  InstalledSession session;
  ASSERT_EQ(session.status, 0);
  EXPECT_EQ(session.count, 0);
}

TEST_F(InstalledHardware, ARuleOverrideTakesTheDeviceIdForOneVendor) {
  root.hardware("pci_vendors = 1c2d\npci_product_number_1c2d = device\n");
  InstalledSession session;
  ASSERT_EQ(session.status, 0);
  // 0x7357 twice (the cards of slots 2 and 5), 0x1A2C, 0x1A2D; no USB vendor.
  ASSERT_EQ(session.count, 4);
  EXPECT_EQ(session.number(0, ZUVARNOK_ATTR_PRODUCT_ID), 0x7357);
  EXPECT_EQ(session.text(0, ZUVARNOK_ATTR_MODEL_NAME), "PXI-M210");
}

}  // namespace
