// SPDX-License-Identifier: MIT
// From what was read about the hardware to the resources' properties:
// names, places, product numbers, GUIDs and the extra values.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "HardwareDescription.h"
#include "ParserCases.h"
#include "PciPath.h"
#include "WideText.h"

namespace zusys {
namespace {

// Settings built through the real parsers, so the tests write chassis and aliases as their users
// do. The vendors are fixed: PCI 1c2d and USB 2c3d. The empty defaults mean no chassis slots and
// no aliases.
HardwareSettings settings(std::string_view chassis = "", std::string_view aliases = "") {
  return {test::parsedOrFail<HardwareConfig>(parseHardwareConfig, "pci_vendors = 1c2d\nusb_vendors = 2c3d"),
          test::parsedOrFail<ChassisMap>(parseChassisMap, chassis),
          test::parsedOrFail<Aliases>(parseAliases, aliases)};
}

// The path is split by pciChain, so the data holds the bridges above the function as well as its
// own address; slot searches need both.
PciFunctionData pci(std::string_view devpath, PciIds ids, std::string model = "") {
  return {pciChain(devpath), ids, std::move(model)};
}

// Vendor 2C3D is the one that settings() configures, and 0x0100 comes back as the second extra
// value. The product text is the device's own, the model that of the hardware database.
UsbDeviceData usb(std::string port, uint16_t product, std::string serial, std::string productText = "",
                  std::string model = "") {
  return {std::move(port), 0x2C3D, product, 0x0100, std::move(serial), std::move(productText),
          std::move(model)};
}

// Reads one property of a description as its C++ value.
template <class T>
T value(const DeviceDescription& device, uint32_t id) {
  const PropertySetting* setting = device.find(id);
  if (setting == nullptr) {
    // This failure does not end the test: the caller gets an empty value and the remaining
    // properties are still checked.
    ADD_FAILURE() << "property 0x" << std::hex << id << " absent";
    return T{};
  }
  // std::get throws if the property holds another type, so each call also checks the type: a bus
  // number must be uint32_t, a slot int32_t.
  return std::get<T>(setting->value);
}

std::string text(const DeviceDescription& device, uint32_t id) {
  return utf16ToUtf8(value<std::u16string>(device, id).c_str());
}

// Vendor and subsystem vendor are both configured, so the automatic rule gives the subsystem
// device id 0x72A4 and not 0x7357. Seeing which number appears shows which id was used.
constexpr PciIds kBoard{0x1C2D, 0x7357, 0x1C2D, 0x72A4};

// One function outside any slot, traced from its path to the properties: 0000:03:0d.1 gives bus 3,
// socket 13 (0d) and function 1.
TEST(HardwareDescription, APciFunctionCarriesItsLocationIdsAndTheRuleProductNumber) {
  HardwareInventory inventory;
  inventory.pci.push_back(pci("/devices/pci0000:00/0000:00:1c.0/0000:03:0d.1", kBoard, "PXIe-Board"));
  const auto devices = describeHardware(inventory, settings());
  ASSERT_EQ(devices.size(), 1u);
  const DeviceDescription& d = *devices[0];
  EXPECT_EQ(d.expert, "zu-hardware");
  EXPECT_EQ(value<uint32_t>(d, kZuSysPropIsDevice), 1u);
  EXPECT_EQ(value<int32_t>(d, kZuSysPropIsPresent), 1);
  EXPECT_EQ(value<uint32_t>(d, kZuSysPropProductId), 0x72A4u);
  EXPECT_EQ(value<uint32_t>(d, kZuSysPropBusType), kZuSysBusPxi);
  EXPECT_EQ(value<uint32_t>(d, kZuSysPropBusNumber), 3u);
  EXPECT_EQ(value<uint32_t>(d, kZuSysPropSocketNumber), 13u);
  EXPECT_EQ(value<uint32_t>(d, kZuSysPropFunctionNumber), 1u);
  // Without a slot the property is still there, as -1, and the chassis as an empty text. Only the
  // alias below is left out altogether.
  EXPECT_EQ(value<int32_t>(d, kZuSysPropSlot), -1);
  EXPECT_EQ(text(d, kZuSysPropChassis), "");
  EXPECT_EQ(text(d, kZuSysPropModel), "PXIe-Board");
  EXPECT_EQ(text(d, kZuSysPropSerialNumber), "");
  EXPECT_EQ(text(d, kZuSysPropName), "PCI0000:03:0d.1");
  EXPECT_EQ(d.find(kZuSysPropAlias), nullptr);
  // Python's uuid.uuid5(UUID("7d0a8f3c-5b61-4e2a-9c47-1e8b2d6f0a93"), "pci 0000:03:0d.1"): never the
  // identity of a description file's device, which the library numbers by location.
  EXPECT_EQ(value<ZuSysGuid>(d, kZuSysPropDeviceGuid),
            (ZuSysGuid{0xF0E2FC35, 0xC87D, 0x58EF, {0xAA, 0x6B, 0x0C, 0x4B, 0xCB, 0x0A, 0x4E, 0xC9}}));
  EXPECT_EQ(value<int32_t>(d, kZuSysPropExtraValue1), 0x1C2D);
  // The upper half is the vendor 0x1C2D, the lower the product number 0x72A4. The property is
  // signed, so the cast compares its bits; a vendor from 0x8000 up would make it negative.
  EXPECT_EQ(static_cast<uint32_t>(value<int32_t>(d, kZuSysPropExtraValue2)), 0x1C2D72A4u);
}

// Names are made from chassis and slot where chassis.ini knows them, otherwise from the PCI
// address. Devices that would share a name are numbered in the order of the inventory, starting
// with _2 at the second.
TEST(HardwareDescription, SlotsChassisAndUniqueDefaultNames) {
  HardwareInventory inventory;
  // In a chassis slot: two functions of one card and a device behind its bridge.
  inventory.pci.push_back(pci("/devices/pci0000:00/0000:00:1c.0/0000:04:00.0", kBoard));
  inventory.pci.push_back(pci("/devices/pci0000:00/0000:00:1c.0/0000:04:00.1", kBoard));
  // The bridge 04:00.2 lies between this device and the slot's port, yet the way up still reaches
  // 00:1c.0, so it belongs to slot 3 too.
  inventory.pci.push_back(pci("/devices/pci0000:00/0000:00:1c.0/0000:04:00.2/0000:05:00.0", kBoard));
  // In a physical slot of the firmware, and in none.
  inventory.pci.push_back(pci("/devices/pci0000:00/0000:00:1d.0/0000:06:00.0", kBoard));
  inventory.pci.push_back(pci("/devices/pci0000:00/0000:00:1e.0/0000:07:00.0", kBoard));
  // The key is domain, bus, device and function of what sits in the firmware's slot.
  inventory.physicalSlots[{0, 6, 0, 0}] = 5;
  // The function added above is device 0 on bus 7, so this entry for device 1 must not give it
  // slot 6.
  inventory.physicalSlots[{0, 7, 1, 0}] = 6;  // another device number
  const auto devices = describeHardware(inventory, settings("chassis2_slot3 = bridge 0000:00:1c.0"));
  ASSERT_EQ(devices.size(), 5u);
  struct Expected {
    const char* name;
    int32_t slot;
    const char* chassis;
  };
  // A slot known only from the firmware sets the slot number and nothing else: the chassis stays
  // empty, and the name is still made from the address.
  const Expected expected[] = {{"PXI2Slot3", 3, "PXI2"},
                               {"PXI2Slot3_2", 3, "PXI2"},
                               {"PXI2Slot3_3", 3, "PXI2"},
                               {"PCI0000:06:00.0", 5, ""},
                               {"PCI0000:07:00.0", -1, ""}};
  for (size_t i = 0; i < devices.size(); ++i) {
    EXPECT_EQ(text(*devices[i], kZuSysPropName), expected[i].name) << i;
    EXPECT_EQ(value<int32_t>(*devices[i], kZuSysPropSlot), expected[i].slot) << i;
    EXPECT_EQ(text(*devices[i], kZuSysPropChassis), expected[i].chassis) << i;
  }
}

// The search starts at the function itself and goes up its chain until a firmware slot matches.
// The nearest match counts, as it does with chassis slots.
TEST(HardwareDescription, AFirmwareSlotIsFoundThroughTheBridgesAboveAndForAWholeBus) {
  struct Case {
    const char* devpath;
    int32_t slot;
  };
  // Slot 5 holds the card switch at 06:00; slot 6 names bus 0a only; slot
  // 7 the instrument itself, below the switch of slot 5.
  const Case cases[] = {
      {"/devices/pci0000:00/0000:00:1d.0/0000:06:00.0/0000:07:00.0/0000:08:00.0", 5},
      {"/devices/pci0000:00/0000:00:1d.0/0000:06:00.0/0000:07:01.0/0000:09:00.0", 7},
      {"/devices/pci0000:00/0000:00:1e.0/0000:0a:00.0/0000:0b:00.0/0000:0c:00.1", 6},
      {"/devices/pci0000:00/0000:00:1e.0/0000:0a:03.0", 6},
      {"/devices/pci0000:00/0000:00:1f.0/0000:0d:00.0", -1},
  };
  HardwareInventory inventory;
  // The inventory follows the order of the cases, so devices[i] can be compared with cases[i]
  // below.
  for (const Case& c : cases) inventory.pci.push_back(pci(c.devpath, kBoard));
  // For 08:00.0 the way up is 07:00.0, then 06:00.0, which is found here and gives slot 5.
  inventory.physicalSlots[{0, 6, 0, 0}] = 5;
  // kAnyPciDevice stands in place of a device number and matches every device on bus 0a: 0a:03.0
  // directly, and 0c:00.1 by way of 0b:00.0 and 0a:00.0.
  inventory.physicalSlots[{0, 0x0A, kAnyPciDevice, 0}] = 6;
  // 09:00.0 lies below 06:00.0 as well, but its own entry comes first on the way up, so it gets 7
  // and not 5.
  inventory.physicalSlots[{0, 9, 0, 0}] = 7;
  const auto devices = describeHardware(inventory, settings());
  ASSERT_EQ(devices.size(), std::size(cases));
  for (size_t i = 0; i < devices.size(); ++i)
    EXPECT_EQ(value<int32_t>(*devices[i], kZuSysPropSlot), cases[i].slot) << cases[i].devpath;
}

// A serial number names a device wherever it is plugged in; without one the port has to do, in
// both the name and the GUID. The four devices also cover each source of the model text.
TEST(HardwareDescription, UsbDevicesByIdentityOrPort) {
  HardwareInventory inventory;
  // Both texts are given, to show that the device's own product string wins over the database.
  inventory.usb.push_back(usb("1-2", 0x7334, "01A1C0DE", "USB-Thing", "USB Thing (database)"));
  inventory.usb.push_back(usb("1-3", 0x7334, "", "USB-Thing"));
  // With neither text, the model is made from the ids, as "USB device 2c3d:7335".
  inventory.usb.push_back(usb("1-4", 0x7335, ""));
  inventory.usb.push_back(usb("1-5", 0x7335, "", "", "USB Thing (database)"));
  const auto devices = describeHardware(inventory, settings());
  ASSERT_EQ(devices.size(), 4u);
  const DeviceDescription& withSerial = *devices[0];
  EXPECT_EQ(value<uint32_t>(withSerial, kZuSysPropProductId), 0x7334u);
  EXPECT_EQ(value<uint32_t>(withSerial, kZuSysPropBusType), kZuSysBusUsb);
  EXPECT_EQ(text(withSerial, kZuSysPropName), "USB2c3d:7334:01A1C0DE");
  EXPECT_EQ(text(withSerial, kZuSysPropModel), "USB-Thing") << "the device's own product string first";
  EXPECT_EQ(text(withSerial, kZuSysPropSerialNumber), "01A1C0DE");
  EXPECT_EQ(value<int32_t>(withSerial, kZuSysPropExtraValue1), 0x2C3D);
  EXPECT_EQ(value<int32_t>(withSerial, kZuSysPropExtraValue2), 0x0100);
  // PCI places are absent on a USB device, unlike the slot of a PCI function without one, which is
  // present as -1.
  for (uint32_t pciOnly : {kZuSysPropSlot, kZuSysPropChassis, kZuSysPropBusNumber,
                           kZuSysPropSocketNumber, kZuSysPropFunctionNumber})
    EXPECT_EQ(withSerial.find(pciOnly), nullptr) << std::hex << pciOnly;
  // Python's uuid.uuid5(UUID("7d0a8f3c-5b61-4e2a-9c47-1e8b2d6f0a93"), name).
  EXPECT_EQ(value<ZuSysGuid>(withSerial, kZuSysPropDeviceGuid),
            (ZuSysGuid{0xB22ADBB7, 0x9A82, 0x5A6B, {0x97, 0x39, 0x86, 0x83, 0x07, 0xF0, 0xC3, 0x9F}}))
      << "usb 2c3d:7334 serial 01A1C0DE";
  // The port is part of the text the GUID is made from, so a device without serial number gets
  // another GUID when it moves to another port.
  EXPECT_EQ(value<ZuSysGuid>(*devices[1], kZuSysPropDeviceGuid),
            (ZuSysGuid{0x232F249E, 0x30B3, 0x5F18, {0x88, 0xDD, 0x5E, 0x60, 0x62, 0x69, 0x94, 0x84}}))
      << "usb 2c3d:7334 port 1-3 names the port of a device without serial number";

  EXPECT_EQ(text(*devices[1], kZuSysPropName), "USB1-3");
  EXPECT_EQ(text(*devices[1], kZuSysPropModel), "USB-Thing") << "the device's own product text";
  EXPECT_EQ(text(*devices[1], kZuSysPropSerialNumber), "");
  EXPECT_EQ(text(*devices[2], kZuSysPropModel), "USB device 2c3d:7335");
  EXPECT_EQ(text(*devices[3], kZuSysPropModel), "USB Thing (database)") << "then the hardware database";
}

// The device name lspci prints for vendor:device, read from a configuration
// space dump (lspci -F), or "" when lspci does not name it.
std::string lspciDeviceName(uint16_t vendor, uint16_t device) {
  // The process id keeps test processes that run at the same time from writing each other's dump.
  const std::filesystem::path dump = std::filesystem::temp_directory_path() / ("zu-lspci-" + std::to_string(::getpid()));
  char bytes[160];
  // Configuration space stores 16-bit values low byte first, so vendor 1c2d is written as 2d 1c
  // and device 7357 as 57 73. The two lines take 83 characters, well within the buffer.
  std::snprintf(bytes, sizeof bytes, "00:00.0 Class 0000: %04x:%04x\n00: %02x %02x %02x %02x 00 00 00 00 00 00 80 11 00 00 00 00\n\n",
                vendor, device, vendor & 0xFF, vendor >> 8, device & 0xFF, device >> 8);
  // The temporary stream is closed at the end of this statement, so the dump is complete on disk
  // before lspci opens it.
  std::ofstream(dump) << bytes;
  std::string out;
  // If the pipe cannot be opened or lspci prints nothing, out stays empty, no quote is found
  // below, and the result is "".
  if (FILE* pipe = ::popen(("lspci -mm -F " + dump.string()).c_str(), "r")) {
    char line[512];
    while (std::fgets(line, sizeof line, pipe) != nullptr) out += line;
    ::pclose(pipe);
  }
  std::filesystem::remove(dump);
  // 00:00.0 "class" "vendor" "device" ...: the third quoted text.
  size_t at = 0;
  // Two quotes enclose the class and two the vendor, so the fifth opens the device name. The check
  // for npos has to come before the next search, because npos + 1 wraps to 0 and would start again
  // from the front.
  for (int quote = 0; quote < 5 && at != std::string::npos; ++quote) at = out.find('"', at + 1);
  if (at == std::string::npos) return "";
  const std::string name = out.substr(at + 1, out.find('"', at + 1) - at - 1);
  char numeric[16];
  // For a device it cannot name, lspci prints the id in this form, such as "Device 7357"; that is
  // no name and is turned into "".
  std::snprintf(numeric, sizeof numeric, "Device %04x", device);
  return name == numeric ? "" : name;
}

// The expected names come from the lspci of the machine the test runs on, so they follow its PCI
// id database and no name is fixed here.
TEST(HardwareDescription, APciModelWithoutHardwareDatabaseNameIsThePciIdDatabases) {
  const PciIds known[] = {{0x1C2D, 0x7357, 0, 0}, {0x1AF4, 0x1045, 0, 0}, {0x8086, 0x100E, 0, 0},
                          {0x8086, 0xFFFE, 0, 0}};
  HardwareInventory inventory;
  // No model is passed, which is what makes the description turn to the PCI id database. The
  // shared path does no harm, as only the model is compared.
  for (const PciIds& ids : known) inventory.pci.push_back(pci("/devices/pci0000:00/0000:00:1c.0", ids));
  HardwareSettings all = settings();
  // settings() takes vendor 1c2d alone. Without this line the devices of the other two vendors
  // would be left out and the count below would fail.
  all.config.pciVendors = {0x1C2D, 0x1AF4, 0x8086};
  const auto devices = describeHardware(inventory, all);
  ASSERT_EQ(devices.size(), std::size(known));
  for (size_t i = 0; i < devices.size(); ++i) {
    const std::string oracle = lspciDeviceName(known[i].vendor, known[i].device);
    char ids[32];
    std::snprintf(ids, sizeof ids, "PCI device %04x:%04x", known[i].vendor, known[i].device);
    EXPECT_EQ(text(*devices[i], kZuSysPropModel), oracle.empty() ? ids : oracle) << ids;
  }
}

// Aliases are matched against the data as read, while names and texts shown to users are cleaned,
// each invalid byte here becoming a question mark.
TEST(HardwareDescription, AliasesAndTextsThatAreNotUtf8) {
  HardwareInventory inventory;
  inventory.pci.push_back(pci("/devices/pci0000:00/0000:00:1c.0/0000:03:00.0", kBoard, "Card \xE9t\xE9"));
  // Subsystem ids of zero name no configured vendor, so the automatic rule falls back to the
  // device id. The model is left empty for the lookup checked below.
  inventory.pci.push_back(pci("/devices/pci0000:00/0000:00:1c.0/0000:03:00.1", {0x1C2D, 0x7357, 0, 0}));
  inventory.usb.push_back(usb("1-2", 0x7334, "01A1C0DE"));
  inventory.usb.push_back(usb("1-3", 0x7334, "S\xFF"));
  const auto devices = describeHardware(
      inventory, settings("", "DMM1 = pci 03:00.0\nScope = usb 2c3d:7334 01A1C0DE\nLower = usb 2c3d:7334 01a1c0de\n"));
  ASSERT_EQ(devices.size(), 4u);
  // The alias was given as 03:00.0 without a domain and still meets the device at 0000:03:00.0.
  EXPECT_EQ(text(*devices[0], kZuSysPropAlias), "DMM1");
  EXPECT_EQ(text(*devices[0], kZuSysPropModel), "Card ?t?");
  EXPECT_EQ(text(*devices[1], kZuSysPropModel), lspciDeviceName(0x1C2D, 0x7357).empty()
                                                   ? "PCI device 1c2d:7357"
                                                   : lspciDeviceName(0x1C2D, 0x7357))
      << "no name in the hardware database: pci.ids' name, as lspci prints it";
  EXPECT_EQ(value<uint32_t>(*devices[1], kZuSysPropProductId), 0x7357u)
      << "no configured subsystem vendor: the device id";
  EXPECT_EQ(devices[1]->find(kZuSysPropAlias), nullptr);
  // The alias Lower differs from this serial only in case and comes later in the text; a
  // comparison that ignored case could not tell the two apart.
  EXPECT_EQ(text(*devices[2], kZuSysPropAlias), "Scope") << "serial numbers compare exactly";
  EXPECT_EQ(text(*devices[3], kZuSysPropSerialNumber), "S?");
  EXPECT_EQ(text(*devices[3], kZuSysPropName), "USB2c3d:7334:S?");
}

// S\xFF and S\xFE are different serials that both clean to "S?". Were names made unique before the
// cleaning, both devices would end up as USB2c3d:7334:S?.
TEST(HardwareDescription, TextsAreCleanedBeforeNamesAreMadeUnique) {
  HardwareInventory inventory;
  inventory.usb.push_back(usb("1-2", 0x7334, "S\xFF", "Caf\xC3\xA9"));
  inventory.usb.push_back(usb("1-3", 0x7334, "S\xFE", "Caf\xC3\xA9 \xE9t\xE9"));
  inventory.usb.push_back(usb("1-4", 0x7334, "Caf\xC3\xA9"));
  const auto devices = describeHardware(inventory, settings());
  ASSERT_EQ(devices.size(), 3u);
  EXPECT_EQ(text(*devices[0], kZuSysPropName), "USB2c3d:7334:S?");
  EXPECT_EQ(text(*devices[1], kZuSysPropName), "USB2c3d:7334:S?_2") << "two devices, two names";
  EXPECT_EQ(text(*devices[0], kZuSysPropModel), "Caf\xC3\xA9") << "valid UTF-8 is kept";
  EXPECT_EQ(text(*devices[1], kZuSysPropModel), "Caf\xC3\xA9 ?t?");
  EXPECT_EQ(text(*devices[2], kZuSysPropName), "USB2c3d:7334:Caf\xC3\xA9");
  // The names differ only by a suffix that depends on order. The GUIDs differ by themselves, since
  // the bytes FF and FE go into them before cleaning.
  EXPECT_NE(value<ZuSysGuid>(*devices[0], kZuSysPropDeviceGuid), value<ZuSysGuid>(*devices[1], kZuSysPropDeviceGuid))
      << "the GUID is of the serial number's own bytes";
}

// Serial numbers are not always unique in practice. The first device of a product with a given
// serial keeps the GUID made from the serial alone; a later one has its port added, or both would
// have the same GUID.
TEST(HardwareDescription, ALaterDeviceWithARepeatedSerialNumberIsKnownByItsPortToo) {
  HardwareInventory inventory;
  inventory.usb.push_back(usb("1-2", 0x1B01, "0001"));
  // Same product and serial as the one before, so its GUID is made from "usb 2c3d:1b01 serial 0001
  // port 1-10".
  inventory.usb.push_back(usb("1-10", 0x1B01, "0001"));
  inventory.usb.push_back(usb("1-11", 0x7334, "0001"));  // another product: a serial of its own
  const auto devices = describeHardware(inventory, settings());
  ASSERT_EQ(devices.size(), 3u);
  // Python's uuid.uuid5(UUID("7d0a8f3c-5b61-4e2a-9c47-1e8b2d6f0a93"), name).
  EXPECT_EQ(value<ZuSysGuid>(*devices[0], kZuSysPropDeviceGuid),
            (ZuSysGuid{0x7A50E538, 0xBFF5, 0x5D56, {0xAF, 0xDF, 0xAF, 0xB0, 0xC9, 0x6E, 0x96, 0x11}}))
      << "usb 2c3d:1b01 serial 0001";
  EXPECT_EQ(value<ZuSysGuid>(*devices[1], kZuSysPropDeviceGuid),
            (ZuSysGuid{0x9337633D, 0xBAB5, 0x5230, {0x88, 0xB7, 0x86, 0x09, 0x2A, 0x19, 0x2D, 0x9E}}))
      << "usb 2c3d:1b01 serial 0001 port 1-10";
  EXPECT_EQ(text(*devices[1], kZuSysPropName), "USB2c3d:1b01:0001_2");
  // No suffix, since the product is part of the default name and 7334 with serial 0001 has not
  // occurred before.
  EXPECT_EQ(text(*devices[2], kZuSysPropName), "USB2c3d:7334:0001");
}

// Every alias in aliases.ini is reserved before default names are given out, so a default name
// that equals an alias gets a suffix, whatever the order of the devices.
TEST(HardwareDescription, AnAliasThatIsAnotherDevicesDefaultNameMakesThatDeviceSecond) {
  HardwareInventory inventory;
  inventory.pci.push_back(pci("/devices/pci0000:00/0000:00:1c.0/0000:04:00.0", kBoard));
  inventory.pci.push_back(pci("/devices/pci0000:00/0000:00:1d.0/0000:06:00.0", kBoard));
  // One alias names a present device, one a device that is not there.
  const auto devices = describeHardware(
      inventory, settings("chassis1_slot2 = bridge 0000:00:1c.0\n",
                          "PXI1Slot2 = pci 0000:06:00.0\nUSB2c3d:7334:01A1C0DE = pci 0000:09:00.0\n"));
  ASSERT_EQ(devices.size(), 2u);
  // This device sits in chassis 1, slot 2 and would be PXI1Slot2, but the function at 06:00.0 has
  // that as its alias. It becomes second although it comes first in the inventory.
  EXPECT_EQ(text(*devices[0], kZuSysPropName), "PXI1Slot2_2");
  EXPECT_EQ(text(*devices[1], kZuSysPropAlias), "PXI1Slot2");
  // Cleared so that the USB device is alone: the suffix expected below can then come only from the
  // alias, not from another device.
  inventory = {};
  inventory.usb.push_back(usb("1-2", 0x7334, "01A1C0DE"));
  EXPECT_EQ(text(*describeHardware(inventory, settings("", "USB2c3d:7334:01A1C0DE = pci 0000:09:00.0\n"))[0],
                 kZuSysPropName),
            "USB2c3d:7334:01A1C0DE_2")
      << "an alias is taken even while its device is away, so the name never moves to another device";
}

}  // namespace
}  // namespace zusys
