// SPDX-License-Identifier: MIT
// aliases.ini: names for devices by PCI address or USB identity.
#include <gtest/gtest.h>

#include "AliasesFile.h"
#include "ParserCases.h"

namespace zusys {
namespace {

// Both forms of device land in one Aliases result, in two maps keyed by the device rather than by
// the alias. Aliases differing only in case, DMM1 and dmm1, are therefore two names and no
// duplicate.
TEST(AliasesFile, AliasesKeepTheirCaseAndDevicesTheirForms) {
  const Aliases aliases = test::parsedOrFail<Aliases>(parseAliases,
                                                      "# alias = device\n"
                                                      "DMM1 = pci 0000:03:00.0\n"
                                                      "Scope Left = pci 0A:1f.7\n"
                                                      "dmm1 = usb 2c3d:7334 01a1C0DE\n"
                                                      "Power = usb 0x2C3D:0x7357 SN 42\n");
  // A PCI key holds domain, bus, device and function. The short form 0A:1f.7 has no domain and
  // gets domain 0, which makes it {0, 0x0A, 0x1F, 7}.
  EXPECT_EQ(aliases.pci, (std::map<PciAddress, std::string>{{{0, 3, 0, 0}, "DMM1"},
                                                            {{0, 0x0A, 0x1F, 7}, "Scope Left"}}));
  // Vendor and product become numbers, so 0x prefix and letter case are lost, while the serial
  // number stays text: 01a1C0DE keeps its mixed case and "SN 42" its blank.
  EXPECT_EQ(aliases.usb, (std::map<UsbIdentity, std::string>{{{0x2C3D, 0x7334, "01a1C0DE"}, "dmm1"},
                                                             {{0x2C3D, 0x7357, "SN 42"}, "Power"}}));
}

// Each row gives the text, the line to be named and the message. An alias and a device may each
// occur once, and devices are compared after parsing: 03:00.0 collides with 0000:03:00.0.
TEST(AliasesFile, FaultsNameTheLine) {
  test::expectFaults(parseAliases, {
      {"A = pci 0000:03:00.0\nA = pci 0000:04:00.0", 2, "'A' given twice (first on line 1)"},
      {"A = pci 0000:03:00.0\nB = pci 03:00.0", 2, "pci 0000:03:00.0 has an alias already (line 1)"},
      {"A = usb 2c3d:7334 X\n\nB = usb 2c3d:7334 X", 3, "usb 2c3d:7334 X has an alias already (line 1)"},
      {"A = pci 0000:03:20.0", 1, "'0000:03:20.0' is not a PCI address such as 0000:03:00.0"},
      {"A = pci", 1, "'' is not a PCI address such as 0000:03:00.0"},
      {"A = usb 2c3d:7334", 1,
       "'2c3d:7334' is not a USB device such as 2c3d:7334 01A1C0DE (vendor:product serial)"},
      {"A = usb 2c3d X", 1, "'2c3d X' is not a USB device such as 2c3d:7334 01A1C0DE (vendor:product serial)"},
      {"A = 0000:03:00.0", 1, "expected 'alias = pci <address>' or 'alias = usb <vendor>:<product> <serial>'"},
      {"= pci 0000:03:00.0", 1, "missing key before '='"},
      {"A\x01 = pci 0000:03:00.0", 1, "an alias must be UTF-8 text without control characters"},
      {"A\xFF = pci 0000:03:00.0", 1, "an alias must be UTF-8 text without control characters"},
  });
}

}  // namespace
}  // namespace zusys
