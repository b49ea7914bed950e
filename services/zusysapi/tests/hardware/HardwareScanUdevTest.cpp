// SPDX-License-Identifier: MIT
// The libudev side of the hardware expert over mocked sysfs: what is read,
// what is left out, and a device that goes away while it is read.
#include <gtest/gtest.h>

#include "HardwareScan.h"
#include "PhysicalSlots.h"
#include "support/MockHardware.h"

namespace zusys {
namespace {

using zutest::MockPci;
using zutest::MockUsb;

// Gives the two vendors that the tests of scanning and of vanishing devices look for in a mocked
// sysfs; the slot test needs no configuration, and the last test passes an empty one. The test of
// vanishing devices calls the listing and the reading separately, not just scanHardware, so that
// it can remove hardware in between.
HardwareConfig configured() {
  HardwareConfig config;
  config.pciVendors = {0x1C2D};
  config.usbVendors = {0x2C3D};
  return config;
}

class HardwareScan : public ::testing::Test {
protected:
  void SetUp() override { ZU_REQUIRE_UMOCKDEV(); }

  std::unique_ptr<zutest::MockHardware> hardware = std::make_unique<zutest::MockHardware>();
};

TEST_F(HardwareScan, ReadsTheConfiguredVendorsDevicesAndNothingElse) {
  // Not listed itself, as its vendor is not configured, but it is the first link in the chain of
  // the board below it.
  hardware->add(MockPci{"pci0000:00/0000:00:1c.0", 0x8086, 0xA110, 0x8086, 0x7270});
  hardware->add(MockPci{"pci0000:00/0000:00:1c.0/0000:04:00.0", 0x1C2D, 0x7357, 0x1C2D, 0x72A4, "PXIe-M210"});
  // Matches by its subsystem vendor only.
  hardware->add(MockPci{"pci0000:00/0000:00:1c.0/0000:03:00.0", 0x1D2E, 0x9050, 0x1C2D, 0x70D6});
  hardware->add(MockPci{"pci0000:00/0000:00:1f.3", 0x8086, 0x1234, 0x8086, 0x1C2D});  // another vendor
  // Here the configured number stands in the device fields, which must not count as a vendor.
  hardware->add(MockPci{"pci0000:00/0000:00:1f.4", 0x1234, 0x1C2D, 0x1234, 0x1C2D});
  // A card's own switch ports carry the card maker's subsystem ids.
  hardware->add(MockPci{"pci0000:00/0000:00:1d.0/0000:08:00.0", 0x1D2E, 0x8747, 0x1C2D, 0x7357, "", 0x060400});
  // Both vendor fields match, so the bridge class alone keeps this one out.
  hardware->add(MockPci{"pci0000:00/0000:00:1d.0/0000:08:00.0/0000:09:01.0", 0x1C2D, 0x8747, 0x1C2D, 0x7357, "",
                        0x060400});
  const std::string usbDevice = "pci0000:00/0000:00:14.0/usb1/1-2";
  hardware->add(MockUsb{usbDevice, 0x2C3D, 0x7334, "01A1C0DE", "USB-M210", "", 0x0102});
  hardware->addUsbInterface(usbDevice, "1-2:1.0");
  hardware->add(MockUsb{"pci0000:00/0000:00:14.0/usb1/1-3", 0x046D, 0xC077, "", "Mouse"});
  hardware->addPhysicalSlot("7", "0000:04:00");

  const HardwareInventory inventory = scanHardware(configured());
  ASSERT_EQ(inventory.pci.size(), 2u);
  // Bus 3 comes before bus 4, though the card on bus 4 was added first.
  EXPECT_EQ(inventory.pci[0].address(), (PciAddress{0, 3, 0, 0})) << "listed by address";
  EXPECT_EQ(inventory.pci[0].ids.vendor, 0x1D2E);
  EXPECT_EQ(inventory.pci[0].ids.subsystemDevice, 0x70D6);
  EXPECT_EQ(inventory.pci[0].modelFromDatabase, "");
  const PciFunctionData& board = inventory.pci[1];
  // From the root port down to the board itself, both included.
  EXPECT_EQ(board.chain, (std::vector<PciAddress>{{0, 0, 0x1C, 0}, {0, 4, 0, 0}}));
  EXPECT_EQ(board.ids.device, 0x7357);
  EXPECT_EQ(board.ids.subsystemVendor, 0x1C2D);
  EXPECT_EQ(board.ids.subsystemDevice, 0x72A4);
  EXPECT_EQ(board.modelFromDatabase, "PXIe-M210");
  // The slot's address has no function number; it is stored with function 0.
  EXPECT_EQ(inventory.physicalSlots, (PhysicalSlots{{{0, 4, 0, 0}, 7}}));

  ASSERT_EQ(inventory.usb.size(), 1u) << "the interface and the mouse are left out";
  const UsbDeviceData& usb = inventory.usb[0];
  EXPECT_EQ(usb.port, "1-2");
  EXPECT_EQ(usb.product, 0x7334);
  EXPECT_EQ(usb.release, 0x0102);
  EXPECT_EQ(usb.serial, "01A1C0DE");
  EXPECT_EQ(usb.productText, "USB-M210");
}

TEST_F(HardwareScan, ADeviceThatGoesAwayWhileItIsReadIsSkipped) {
  const std::string kept = hardware->add(MockPci{"pci0000:00/0000:00:1c.0/0000:04:00.0", 0x1C2D, 0x7357});
  const std::string gone = hardware->add(MockPci{"pci0000:00/0000:00:1c.0/0000:05:00.0", 0x1C2D, 0x7357});
  const std::string half = hardware->add(MockPci{"pci0000:00/0000:00:1c.0/0000:06:00.0", 0x1C2D, 0x7357});
  const std::string usb = hardware->add(MockUsb{"pci0000:00/0000:00:14.0/usb1/1-2", 0x2C3D, 0x7334});

  UdevContext context(udev_new());
  ASSERT_TRUE(context);
  const auto pciPaths = listDevices(*context, "pci");
  const auto usbPaths = listDevices(*context, "usb");
  ASSERT_EQ(pciPaths.size(), 3u);
  // Must stop the test on failure, as usbPaths[0] is read below.
  ASSERT_EQ(usbPaths.size(), 1u);
  // Between listing and reading: one device is removed whole, one has lost
  // its ids already, the USB device is gone too.
  hardware->remove(gone);
  // The device itself stays in place; without its device id it cannot be read.
  hardware->removeAttribute(half, "device");
  hardware->remove(usb);

  const HardwareConfig config = configured();
  std::vector<std::string> read;
  for (const auto& path : pciPaths)
    if (readPciFunction(*context, path, config)) read.push_back(path);
  EXPECT_EQ(read, std::vector<std::string>{kept});
  EXPECT_FALSE(readUsbDevice(*context, usbPaths[0], config));
  // A fresh scan meets the half-removed device again and must skip it as well.
  EXPECT_EQ(scanHardware(config).pci.size(), 1u);
}

TEST_F(HardwareScan, PhysicalSlotsNamedByNumberOnly) {
  hardware->addPhysicalSlot("3", "0000:02:00");
  hardware->addPhysicalSlot("12", "0001:0a:1f");
  hardware->addPhysicalSlot("1-1", "0000:03:00");  // not a number
  // A numeric name is not enough: the address must parse too.
  hardware->addPhysicalSlot("4", "garbage");
  hardware->addPhysicalSlot("5", "0000:0b");  // the kernel's form for a slot without device number
  // Addresses are hexadecimal and slot names decimal: 0001:0a:1f named 12 gives domain 1, bus
  // 0x0A, device 0x1F and slot 12. A slot with no device number is kept under kAnyPciDevice.
  EXPECT_EQ(readPhysicalSlots(), (PhysicalSlots{{{0, 2, 0, 0}, 3}, {{0, 0x0B, kAnyPciDevice, 0}, 5},
                                                {{1, 0x0A, 0x1F, 0}, 12}}));
}

TEST_F(HardwareScan, NoVendorsConfiguredReadsNothing) {
  hardware->add(MockPci{"pci0000:00/0000:00:1c.0/0000:04:00.0", 0x1C2D, 0x7357});
  // Empty vendor lists mean no vendor, not every vendor.
  const HardwareInventory inventory = scanHardware(HardwareConfig{});
  EXPECT_TRUE(inventory.pci.empty());
  EXPECT_TRUE(inventory.usb.empty());
}

}  // namespace
}  // namespace zusys
