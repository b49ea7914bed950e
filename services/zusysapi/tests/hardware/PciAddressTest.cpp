// SPDX-License-Identifier: MIT
// PCI addresses, ids and paths in Linux's forms.
#include <gtest/gtest.h>

#include "PciPath.h"

namespace zusys {
namespace {

// The parsers turn text into addresses, ids or paths and give nullopt for text that does not fit
// the form. The formatters write lower-case hexadecimal padded with zeros. Paths are read in two
// ways: parsePciPath keeps only device and function below the first address, while pciChain keeps
// full addresses with their bus numbers.
TEST(PciAddress, TheFormsOfSysfsAndLspci) {
  struct Case {
    const char* text;
    std::optional<PciAddress> address;
  };
  // A missing domain reads as 0; a given one has at least four digits, so 10000 passes and 000
  // does not.
  const Case cases[] = {
      {"0000:03:0d.1", PciAddress{0, 3, 0x0D, 1}},
      {"ABCD:Ff:1F.7", PciAddress{0xABCD, 0xFF, 0x1F, 7}},
      {"03:0d.1", PciAddress{0, 3, 0x0D, 1}},
      {"0000:03:20.0", std::nullopt},  // device numbers end at 31
      {"0000:03:0d.8", std::nullopt},  // function numbers at 7
      {"0000:3:0d.1", std::nullopt},
      {"10000:e1:00.0", PciAddress{0x10000, 0xE1, 0, 0}},
      {"000:03:0d.1", std::nullopt},
      {"0000:03:0d", std::nullopt},
      {"0000:03:0d.1 ", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parsePciAddress(c.text), c.address) << c.text;
  EXPECT_EQ(formatPciAddress({0x0001, 0x0A, 0x1F, 7}), "0001:0a:1f.7");
  EXPECT_EQ(formatPciAddress({0x10000, 0xE1, 0, 0}), "10000:e1:00.0");
  EXPECT_EQ(parsePciSlotAddress("0000:05:00"), (PciAddress{0, 5, 0, 0}));
  EXPECT_EQ(parsePciSlotAddress("0000:05:00.0"), std::nullopt);
  // A domain spans 256 buses: domain 0, bus 0xFF gives 255 and domain 1, bus 0 gives 256, so the
  // numbers do not overlap.
  EXPECT_EQ(pciBusNumber({0, 0xFF, 0, 0}), 255u);
  EXPECT_EQ(pciBusNumber({1, 0, 0, 0}), 256u);
}

TEST(PciAddress, HexadecimalIds) {
  EXPECT_EQ(parseHexId("1c2d"), 0x1C2D);
  EXPECT_EQ(parseHexId("0x1d2e"), 0x1D2E);
  EXPECT_EQ(parseHexId("0XFFFF"), 0xFFFF);
  EXPECT_EQ(parseHexId("7"), 7);
  // 10000 needs 17 bits and an id has 16.
  for (const char* bad : {"", "0x", "10000", "-1", "+1", "10g3", " 1c2d"})
    EXPECT_EQ(parseHexId(bad), std::nullopt) << bad;
  EXPECT_EQ(formatHexId(0x3A), "003a");
}

TEST(PciPath, KernelAndSysfsFormsAndTheChainOfADevice) {
  // The bus numbers below the first address are dropped, as a path written without them must
  // compare equal: 0000:05:00.0, 0000:09:00.0 and 00.0 all become {0, 0}.
  const PciPath expected{{0, 0, 0x1C, 0}, {{0, 0}, {8, 1}}};
  for (const char* text : {"0000:00:1c.0/00.0/08.1", "pci0000:00/0000:00:1c.0/0000:05:00.0/0000:06:08.1",
                           "/sys/devices/pci0000:00/0000:00:1c.0/0000:05:00.0/0000:06:08.1/",
                           "0000:00:1c.0/0000:09:00.0/08.1"})
    EXPECT_EQ(parsePciPath(text), expected) << text;
  for (const char* bad : {"", "pci0000:00", "00:1c.0", "0000:00:1c.0/8.1", "0000:00:1c.0/usb1"})
    EXPECT_EQ(parsePciPath(bad), std::nullopt) << bad;

  EXPECT_EQ(pciChain("/devices/pci0000:00/0000:00:1c.0/0000:05:00.0"),
            (std::vector<PciAddress>{{0, 0, 0x1C, 0}, {0, 5, 0, 0}}));
  // The path leaves PCI at usb1, so the controller's chain is not given for the USB device.
  EXPECT_TRUE(pciChain("/devices/pci0000:00/0000:00:14.0/usb1/1-2").empty());
  EXPECT_EQ(pciChain("/devices/platform/vmd/pci10000:00/10000:00:01.0"),
            (std::vector<PciAddress>{{0x10000, 0, 1, 0}}))
      << "a volume management device's domain has five digits";
}

}  // namespace
}  // namespace zusys
