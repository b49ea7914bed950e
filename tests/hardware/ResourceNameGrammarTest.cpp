// SPDX-License-Identifier: MIT
// VISA resource names of mocked hardware: every name the library gives
// parses by the VISA resource grammar, and its parts are the device's own
// location or ids. A multi-function card, a USBTMC instrument, a USB device
// of a vendor class, and a USB device without serial number.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <string>

#include "hardware/HardwareRoot.h"
#include "support/ExtendedErrorInfo.h"
#include "support/MockHardware.h"
#include "sysapi/InstalledSession.h"
#include "zuVarnok.h"

namespace {

using zutest::InstalledSession;
using zutest::MockPci;
using zutest::MockUsb;

// The VISA resource grammar of the two interface types, one rule each:
//   PXI[bus]::device[::function][::INSTR]
//   USB[board]::manufacturer ID::model code::serial number[::USB interface number][::INSTR|::RAW]
struct GrammarRule {
  const char* type;
  std::regex pattern;
};
const GrammarRule kVisaGrammar[] = {
    {"PXI", std::regex(R"(^PXI(\d*)::(\d+)(?:::(\d+))?(::INSTR)?$)")},
    {"USB", std::regex(R"(^USB(\d*)::(0x[0-9A-Fa-f]+|\d+)::(0x[0-9A-Fa-f]+|\d+)::([^:]+)(?:::(\d+))?(::INSTR|::RAW)?$)")},
};

// The rule the name follows, and its parts; null when none fits.
const GrammarRule* parseResource(const std::string& name, std::smatch& parts) {
  const GrammarRule* found = nullptr;
  for (const GrammarRule& rule : kVisaGrammar) {
    if (!std::regex_match(name, parts, rule.pattern)) continue;
    EXPECT_EQ(found, nullptr) << name << " fits two rules";
    found = &rule;
  }
  if (found != nullptr) std::regex_match(name, parts, found->pattern);
  return found;
}

ViStatus resourceName(const std::string& device, std::string& name) {
  char buffer[128] = {};
  const ViStatus result = zuVarnok_GetVISAResourceName("dmm", device.c_str(), sizeof buffer, buffer);
  name = buffer;
  return result;
}

class ResourceNameGrammar : public ::testing::Test {
 protected:
  void SetUp() override {
    ZU_REQUIRE_UMOCKDEV();
    // Three functions of one card on bus 5.
    for (const char* function : {"0", "1", "2"}) {
      hardware.add(MockPci{std::string("pci0000:00/0000:00:1c.0/0000:05:00.") + function, 0x1C2D, 0x7357,
                           0x1C2D, 0x7357});
    }
    // A USBTMC instrument whose test and measurement interface is its second.
    const std::string tmc = "pci0000:00/0000:00:14.0/usb1/1-2";
    hardware.add(MockUsb{tmc, 0x2C3D, 0x1B01, "01A1C0DE", "USB Scope"});
    hardware.addUsbInterface(tmc, "1-2:1.0", 0xff, 0x00);
    hardware.addUsbInterface(tmc, "1-2:1.1", 0xfe, 0x03);
    // A vendor-class device with an application-specific interface that is
    // not USBTMC (firmware update, subclass 01).
    const std::string raw = "pci0000:00/0000:00:14.0/usb1/1-3";
    hardware.add(MockUsb{raw, 0x2C3D, 0x1B01, "b0x-7", "USB Box"});
    hardware.addUsbInterface(raw, "1-3:1.0", 0xff, 0x00);
    hardware.addUsbInterface(raw, "1-3:1.1", 0xfe, 0x01);
    // No serial number.
    const std::string anonymous = "pci0000:00/0000:00:14.0/usb1/1-4";
    hardware.add(MockUsb{anonymous, 0x2C3D, 0x1B01, "", "USB Box"});
    hardware.addUsbInterface(anonymous, "1-4:1.0", 0xfe, 0x03);
  }

  zutest::HardwareRoot root;
  zutest::MockHardware hardware;
};

TEST_F(ResourceNameGrammar, EveryNameParsesAndNamesTheDevicesOwnLocationOrIds) {
  const std::map<std::string, std::string> expected = {
      {"PCI0000:05:00.0", "PXI5::0::INSTR"},
      {"PCI0000:05:00.1", "PXI5::0::1::INSTR"},
      {"PCI0000:05:00.2", "PXI5::0::2::INSTR"},
      {"USB2c3d:1b01:01A1C0DE", "USB0::0x2C3D::0x1B01::01A1C0DE::INSTR"},
      {"USB2c3d:1b01:b0x-7", "USB0::0x2C3D::0x1B01::b0x-7::RAW"},
  };
  InstalledSession session;
  ASSERT_EQ(session.status, 0);
  ASSERT_EQ(session.count, 6);
  std::map<std::string, std::string> named;
  for (int i = 0; i < session.count; ++i) {
    const std::string device = session.text(i, ZUVARNOK_ATTR_DEVICE_NAME);
    std::string name;
    if (resourceName(device, name) != 0) continue;
    named[device] = name;
    std::smatch parts;
    const GrammarRule* rule = parseResource(name, parts);
    ASSERT_NE(rule, nullptr) << name << " is no VISA resource name";
    if (std::string(rule->type) == "PXI") {
      EXPECT_EQ(std::stoi(parts[1].str()), session.number(i, ZUVARNOK_ATTR_BUS)) << name;
      EXPECT_EQ(std::stoi(parts[2].str()), session.number(i, ZUVARNOK_ATTR_SOCKET)) << name;
      EXPECT_EQ(parts[3].matched ? std::stoi(parts[3].str()) : 0, session.number(i, ZUVARNOK_ATTR_FUNCTION))
          << name;
    } else {
      EXPECT_EQ(std::stoi(parts[1].str()), 0) << name;
      EXPECT_EQ(std::stoi(parts[2].str(), nullptr, 16), 0x2C3D) << name;
      EXPECT_EQ(std::stoi(parts[3].str(), nullptr, 16), session.number(i, ZUVARNOK_ATTR_PRODUCT_ID)) << name;
      EXPECT_EQ(parts[4].str(), session.text(i, ZUVARNOK_ATTR_SERIAL_NUMBER)) << name;
    }
    EXPECT_TRUE(parts[rule->type == std::string("PXI") ? 4 : 6].matched) << name << " names no resource class";
  }
  EXPECT_EQ(named, expected);
}

TEST_F(ResourceNameGrammar, AUsbDeviceWithoutSerialNumberHasNoNameAndTheDescriptionSaysWhy) {
  std::string name = "untouched";
  EXPECT_EQ(resourceName("USB1-4", name), ZUVARNOK_ERROR_DEVICE_NOT_FOUND);
  EXPECT_EQ(name, "");
  const std::string description = zutest::extendedErrorInfo();
  EXPECT_NE(description.find("USB1-4"), std::string::npos) << description;
  EXPECT_NE(description.find("no serial number"), std::string::npos) << description;
}

}  // namespace
