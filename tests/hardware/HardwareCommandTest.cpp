// SPDX-License-Identifier: MIT
// `zuvarnok hardware` and the ADDRESS column over a umockdev test bed: every
// PCI function and USB device is listed with the bed's own ids, class and
// model, the product number the expert gives it and the registration and
// driver that name that product; installed devices show their USB port
// or their PCI address.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <tuple>
#include <vector>

#include "hardware/HardwareRoot.h"
#include "hardware/ListerInBed.h"
#include "support/MockHardware.h"

namespace {

using zutest::MockPci;
using zutest::MockUsb;
using nlohmann::json;

class HardwareCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    ZU_REQUIRE_UMOCKDEV();
    // A configured vendor's card whose subsystem id 0x1A2B dmm registers,
    // that vendor's bridge, and another vendor's network function.
    hardware.add(MockPci{"pci0000:00/0000:00:1c.0/0000:03:00.0", 0x1C2D, 0x0001, 0, 0, "Card switch", 0x060400});
    hardware.add(MockPci{"pci0000:00/0000:00:1c.0/0000:03:00.0/0000:04:00.0", 0x1C2D, 0x7357, 0x1C2D, 0x1A2B,
                         "PXIe card", 0x118000});
    hardware.add(MockPci{"pci0000:00/0000:00:1d.0/0000:05:00.0", 0x3E4F, 0x1234, 0x3E4F, 0x0001, "Net", 0x020000});
    // Two boxes with one serial number on ports 1-2 and 1-10 (natural
    // order: 1-2 first), the second named by the hardware database only,
    // and another vendor's mouse.
    hardware.add(MockUsb{"pci0000:00/0000:00:14.0/usb1/1-10", 0x2C3D, 0x1B01, "0001", "", "Db Box"});
    hardware.add(MockUsb{"pci0000:00/0000:00:14.0/usb1/1-2", 0x2C3D, 0x1B01, "0001", "USB Box"});
    hardware.add(MockUsb{"pci0000:00/0000:00:14.0/usb2/2-1", 0x4F5A, 0xC077, "", "Mouse"});
  }

  json listed(const std::vector<std::string>& arguments) {
    const zutest::ListerRun run = zutest::runListerInBed(arguments, root.path());
    EXPECT_EQ(run.status, 0) << run.output;
    return json::parse(run.output);
  }

  zutest::HardwareRoot root;
  zutest::MockHardware hardware;
};

using Row = std::tuple<std::string, std::string, json, json, json, json, json, json, bool, json, json, json>;

std::vector<Row> rows(const json& document) {
  std::vector<Row> result;
  for (const json& d : document.at("devices")) {
    result.emplace_back(d.at("bus"), d.at("address"), d.at("vendor_id"), d.at("device_id"),
                        d.at("subsystem_vendor_id"), d.at("subsystem_device_id"), d.at("class"), d.at("product_id"),
                        d.at("listed"), d.at("registration"), d.at("driver"), d.at("model"));
  }
  return result;
}

TEST_F(HardwareCommand, EveryVendorsDevicesWithTheBedsIdsAndWhatNamesThem) {
  const json null;
  const std::vector<Row> expected = {
      {"pci", "0000:03:00.0", 0x1C2D, 0x0001, 0, 0, 0x0604, null, false, null, null, "Card switch"},
      {"pci", "0000:04:00.0", 0x1C2D, 0x7357, 0x1C2D, 0x1A2B, 0x1180, 0x1A2B, true, "dmm.mir", "dmm", "PXIe card"},
      {"pci", "0000:05:00.0", 0x3E4F, 0x1234, 0x3E4F, 0x0001, 0x0200, 0x1234, false, null, null, "Net"},
      {"usb", "1-2", 0x2C3D, 0x1B01, null, null, 0, 0x1B01, true, "dmm.mir", "dmm", "USB Box"},
      {"usb", "1-10", 0x2C3D, 0x1B01, null, null, 0, 0x1B01, true, "dmm.mir", "dmm", "Db Box"},
      {"usb", "2-1", 0x4F5A, 0xC077, null, null, 0, 0xC077, false, null, null, "Mouse"},
  };
  const json every = listed({"hardware", "--all", "-J"});
  EXPECT_EQ(every.at("count"), expected.size());
  EXPECT_EQ(rows(every), expected) << every.dump(1);

  // Without --all: the vendors hardware.ini names, bridges included.
  const std::vector<Row> configured = {expected[0], expected[1], expected[3], expected[4]};
  EXPECT_EQ(rows(listed({"hardware", "--json"})), configured);
}

TEST_F(HardwareCommand, TheTableWritesIdsAsLspciDoes) {
  const zutest::ListerRun run =
      zutest::runListerInBed({"hardware", "-o", "address,vendor_id,device_id,class,product_id,driver", "-n"}, root.path());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output,
            "0000:03:00.0  1c2d  0001  0604  -       -\n"
            "0000:04:00.0  1c2d  7357  1180  0x1A2B  dmm\n"
            "1-2           2c3d  1b01  00    0x1B01  dmm\n"
            "1-10          2c3d  1b01  00    0x1B01  dmm\n");
}

// A session lists a found device under a Samplex record too, so such a
// registration names it; the library's own listing is the judge.
TEST_F(HardwareCommand, ARegistrationListingTheProductAsSamplexNamesTheDevice) {
  root.registration("scope", "(driverRegistration ((version 1) (namesToMatch (scope))"
                             " (products ((SamplexDevices (0x1A2B Card-B))))))\n");
  const json installed = listed({"installed", "-J", "-o", "address", "scope"});
  ASSERT_EQ(installed.at("count"), 1) << installed.dump(1);
  EXPECT_EQ(installed.at("devices").at(0).at("address"), "0000:04:00.0");
  const json every = listed({"hardware", "-J", "-o", "address,registration,driver"});
  for (const json& d : every.at("devices")) {
    if (d.at("address") != "0000:04:00.0") continue;
    EXPECT_EQ(d.at("registration"), "dmm.mir,scope.mir");
    EXPECT_EQ(d.at("driver"), "dmm,scope");
    return;
  }
  ADD_FAILURE() << every.dump(1);
}

// A USB device's port, and a PCI address of a domain past 0000 (whose bus
// attribute is domain x 256 + bus).
TEST_F(HardwareCommand, TheAddressOfAnInstalledHardwareDeviceIsItsPortOrItsPciAddress) {
  hardware.add(MockPci{"pci0001:10/0001:10:00.0", 0x1C2D, 0x7357, 0x1C2D, 0x1A2B, "PXIe card", 0x118000});
  const json installed = listed({"installed", "-J", "-o", "name,address", "dmm"});
  std::vector<std::pair<std::string, std::string>> names;
  for (const json& d : installed.at("devices")) names.emplace_back(d.at("name"), d.at("address"));
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"PCI0000:04:00.0", "0000:04:00.0"},
      {"PCI0001:10:00.0", "0001:10:00.0"},
      {"USB2c3d:1b01:0001", "1-2"},
      {"USB2c3d:1b01:0001_2", "1-10"}};
  EXPECT_EQ(names, expected);
}

}  // namespace
