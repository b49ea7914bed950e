// SPDX-License-Identifier: MIT
// hardware.ini: vendors, the product number rule and its faults.
#include <gtest/gtest.h>

#include <string>

#include "HardwareConfig.h"
#include "ParserCases.h"

namespace zusys {
namespace {

HardwareConfig parsed(std::string_view text) {
  return test::parsedOrFail<HardwareConfig>(parseHardwareConfig, text);
}

// Commas and blanks both separate ids, a 0x prefix is optional, and neither keys nor rule names
// depend on case.
TEST(HardwareConfig, VendorsInEitherHexadecimalFormAndRulesByVendor) {
  const HardwareConfig config = parsed(
      "# lab settings\n"
      "pci_vendors = 1c2d, 0x1D2E 8086\n"
      "USB_Vendors = 2c3d\n"
      "pci_product_number_1d2e = device\n"
      "pci_product_number_0x8086 = Subsystem\n");
  EXPECT_EQ(config.pciVendors, (std::set<uint16_t>{0x1C2D, 0x1D2E, 0x8086}));
  EXPECT_EQ(config.usbVendors, (std::set<uint16_t>{0x2C3D}));
  // The id at the end of the key is read as a number, so 0x8086 and 8086 would be the same rule.
  EXPECT_EQ(config.pciRules, (std::map<uint16_t, ProductNumberRule>{
                                 {0x1D2E, ProductNumberRule::Device},
                                 {0x8086, ProductNumberRule::Subsystem}}));
  // An empty text is valid and gives a configuration without vendors, not a fault.
  EXPECT_TRUE(parsed("").pciVendors.empty());
}

// Two questions are asked of each set of ids: whether the device is taken at all, for which either
// its vendor or its subsystem vendor must be configured, and which of its two product ids counts.
TEST(HardwareConfig, ProductNumberAndWhichDevicesCount) {
  struct Case {
    const char* what;
    const char* text;
    // In the order vendor, device, subsystem vendor, subsystem device.
    PciIds ids;
    bool taken;
    uint32_t product;
  };
  // Automatic uses the subsystem device id only if the subsystem vendor is configured: with 1c2d
  // configured, a subsystem of 1C2D gives 0x72A4, one of 8086 gives the device id 0x7357. A rule
  // is looked up by the device's own vendor and overrides this, so "subsystem" gives 0x1111 even
  // under the foreign 8086.
  const Case cases[] = {
      {"subsystem vendor configured: the subsystem device id", "pci_vendors = 1c2d",
       {0x1C2D, 0x7357, 0x1C2D, 0x72A4}, true, 0x72A4},
      {"subsystem vendor another: the device id", "pci_vendors = 1c2d",
       {0x1C2D, 0x7357, 0x8086, 0x1111}, true, 0x7357},
      {"a bridge chip's vendor with a configured subsystem vendor", "pci_vendors = 1c2d",
       {0x1D2E, 0x9050, 0x1C2D, 0x70D6}, true, 0x70D6},
      {"neither vendor configured", "pci_vendors = 1c2d", {0x8086, 0x1234, 0x8086, 0x1}, false, 0x1234},
      {"rule device", "pci_vendors = 1c2d\npci_product_number_1c2d = device",
       {0x1C2D, 0x7357, 0x1C2D, 0x72A4}, true, 0x7357},
      {"rule subsystem", "pci_vendors = 1c2d\npci_product_number_1c2d = subsystem",
       {0x1C2D, 0x7357, 0x8086, 0x1111}, true, 0x1111},
      {"explicit automatic", "pci_vendors = 1c2d\npci_product_number_1c2d = automatic",
       {0x1C2D, 0x7357, 0x1C2D, 0x72A4}, true, 0x72A4},
      {"a rule keyed by another vendor does not apply",
       "pci_vendors = 1c2d\npci_product_number_1d2e = device", {0x1C2D, 0x7357, 0x1C2D, 0x72A4},
       true, 0x72A4},
  };
  for (const auto& c : cases) {
    const HardwareConfig config = parsed(c.text);
    EXPECT_EQ(config.takesPci(c.ids.vendor, c.ids.subsystemVendor), c.taken) << c.what;
    // The product number is defined for devices that are not taken as well; the row with neither
    // vendor configured expects the device id 0x1234.
    EXPECT_EQ(config.pciProductNumber(c.ids), c.product) << c.what;
  }
  const HardwareConfig usb = parsed("usb_vendors = 2c3d");
  EXPECT_TRUE(usb.takesUsb(0x2C3D));
  EXPECT_FALSE(usb.takesUsb(0x1C2D));
  EXPECT_FALSE(usb.takesPci(0x2C3D, 0x2C3D)) << "USB vendors are not PCI vendors";
}

// One bad item in a list fails the line and is quoted alone, as 10g3 is.
TEST(HardwareConfig, FaultsNameTheLine) {
  // Both 12345 and -1 are outside the 16 bits of an id. 1c2d and 0x1C2D are one vendor, so the
  // second rule is a repeat although the keys differ as text, and the message gives the id in its
  // plain lower-case form.
  test::expectFaults(parseHardwareConfig, {
      {"pci_vendors = 1c2d\nvendors = 1c2d", 2, "unknown key 'vendors'"},
      {"pci_vendors = 1c2d, 10g3", 1, "pci_vendors: '10g3' is not a hexadecimal id from 0 to ffff"},
      {"\nusb_vendors = 12345", 2, "usb_vendors: '12345' is not a hexadecimal id from 0 to ffff"},
      {"usb_vendors = -1", 1, "usb_vendors: '-1' is not a hexadecimal id from 0 to ffff"},
      {"pci_product_number_1c2d = serial", 1,
       "pci_product_number_1c2d must be automatic, device or subsystem, got 'serial'"},
      {"pci_product_number_ = device", 1, "'pci_product_number_' must end in a hexadecimal vendor id"},
      {"pci_product_number_1c2d = device\npci_product_number_0x1C2D = device", 2,
       "vendor 1c2d has a product number rule already (line 1)"},
      {"pci_vendors = 1c2d\npci_vendors = 1d2e", 2, "'pci_vendors' given twice (first on line 1)"},
      {"pci_vendors 1c2d", 1, "expected 'key = value'"},
  });
}

}  // namespace
}  // namespace zusys
