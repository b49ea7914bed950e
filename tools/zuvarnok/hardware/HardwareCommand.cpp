// SPDX-License-Identifier: MIT
#include "hardware/HardwareCommand.h"

#include <cstdio>
#include <iostream>
#include <string_view>

#include "ExitStatus.h"
#include "RootChoice.h"
#include "hardware/HardwareList.h"

namespace zucli {

namespace {

// A value of one column: JSON's, and the table's text ("-" for unknown).
struct Cell {
  nlohmann::ordered_json json;
  std::string text;
};

// JSON gets null and the table "-", so a script can tell a missing value from a text.
Cell unknown() { return {nullptr, "-"}; }

// Ids in hexadecimal as lspci -nn and lsusb print them (and hardware.ini
// takes them); numbers in JSON.
Cell hexCell(std::optional<uint32_t> number, const char* format) {
  // The number 26 with "%04x" gives the text "001a" and the JSON number 26.
  if (!number) return unknown();
  // Room enough for the formats used here: a 32-bit number takes at most 8 digits, 10 characters
  // with "0x", and the terminator.
  char text[16];
  std::snprintf(text, sizeof text, format, static_cast<unsigned>(*number));
  return {*number, text};
}

// JSON keeps the text as it is; only the table's copy goes through oneLine.
Cell textCell(const std::optional<std::string>& text) {
  if (!text) return unknown();
  return {*text, oneLine(*text)};
}

// An empty list is shown as unknown. Otherwise the names form one string, also in JSON: "a" and
// "b" give "a,b", not an array.
Cell listCell(const std::vector<std::string>& names) {
  if (names.empty()) return unknown();
  std::string joined;
  for (const std::string& name : names) joined += (joined.empty() ? "" : ",") + name;
  return {joined, oneLine(joined)};
}

// Maps a column's key to its value for both outputs. The keys must match those in hardwareColumns:
// a column added there without a branch here shows as unknown in every row.
Cell cellOf(const HardwareEntry& entry, std::string_view key) {
  if (key == "bus") return {entry.usb ? "usb" : "pci", entry.usb ? "usb" : "pci"};
  if (key == "address") return textCell(entry.address);
  if (key == "vendor_id") return hexCell(entry.vendor, "%04x");
  if (key == "device_id") return hexCell(entry.device, "%04x");
  if (key == "subsystem_vendor_id") return hexCell(entry.subsystemVendor, "%04x");
  if (key == "subsystem_device_id") return hexCell(entry.subsystemDevice, "%04x");
  // A USB class is printed with two digits, a PCI class and subclass together with four.
  if (key == "class") return hexCell(entry.classCode, entry.usb ? "%02x" : "%04x");
  if (key == "model") return textCell(entry.model);
  if (key == "listed") return {entry.listed, entry.listed ? "yes" : "no"};
  // As registration files write product numbers.
  if (key == "product_id") return hexCell(entry.productId, "0x%X");
  if (key == "registration") return listCell(entry.registrations);
  if (key == "driver") return listCell(entry.drivers);
  return unknown();
}

}  // namespace

const std::vector<DeviceColumn>& hardwareColumns() {
  // Static because callers keep pointers to its elements (hardwareCommand, for one); the vector
  // must outlive them and never change.
  static const std::vector<DeviceColumn> kColumns{
      {"bus", "", "pci or usb", false, 100},
      {"address", "", "PCI address (0000:03:00.0) or USB port (1-1.2)", false, 99},
      {"vendor_id", "VENDOR", "vendor id (hexadecimal in the table, as lspci -nn prints it)", false, 98},
      {"device_id", "DEVICE", "device id; USB: product id", false, 97},
      {"subsystem_vendor_id", "SVENDOR", "PCI subsystem vendor id", false, 60},
      {"subsystem_device_id", "SDEVICE", "PCI subsystem device id", false, 59},
      {"class", "", "PCI class and subclass (0604: a bridge); USB device class", false, 70},
      {"product_id", "PRODUCT", "the product number the hardware expert gives it, as registrations write it", false, 96},
      {"listed", "", "whether installed sessions list it: a configured vendor's, not a bridge", false, 90},
      {"registration", "", "the registration files whose SystemAPI or Samplex products hold that number", true, 85},
      {"driver", "", "the drivers those registrations name", true, 86},
      {"model", "", "model name (udev hardware database, pci.ids, the USB product string)", true, 80},
  };
  return kColumns;
}

int hardwareCommand(bool everyVendor, const ListOptions& options) {
  std::vector<const DeviceColumn*> columns;
  if (options.columns) {
    columns = *options.columns;
  } else {
    // Without a choice of columns all are shown, in the order of the table. The reference matters:
    // the address taken must be that of the static element, not of a copy.
    for (const DeviceColumn& column : hardwareColumns()) columns.push_back(&column);
  }
  const HardwareListing listing = listHardware(everyVendor);
  const std::vector<HardwareEntry>& entries = listing.entries;
  // Tells an empty list for lack of configuration from one where no device matched. It goes to
  // standard error, so JSON on standard output stays whole, and the command still succeeds with an
  // empty list.
  if (!everyVendor && !listing.vendorsConfigured) {
    std::cerr << "zuvarnok: no vendor is configured: system/zusysapi/hardware.ini of " << rootPhrase()
              << " names none, so no hardware is listed; name them there (pci_vendors, usb_vendors; see "
                 "docs/real-hardware.md), or list every vendor's devices with --all\n";
  }
  if (options.json) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const HardwareEntry& entry : entries) {
      nlohmann::ordered_json object = nlohmann::ordered_json::object();
      // The ordered object keeps the keys in the order the columns were asked for.
      for (const DeviceColumn* column : columns) object[column->key] = cellOf(entry, column->key).json;
      list.push_back(std::move(object));
    }
    printJson({{"vendors", everyVendor ? "every" : "configured"}, {"count", entries.size()}, {"devices", list}});
    return kExitSuccess;
  }
  std::vector<Row> rows;
  for (const HardwareEntry& entry : entries) {
    Row row;
    // Cells follow the order of columns, which printCountedTable gets as well, so each text stands
    // under its own heading.
    for (const DeviceColumn* column : columns) row.push_back(cellOf(entry, column->key).text);
    rows.push_back(std::move(row));
  }
  // The phrase tells the reader that the count covers the configured vendors only.
  printCountedTable(columns, rows, options, everyVendor ? "" : " of the configured vendors (--all: of every vendor)");
  return kExitSuccess;
}

}  // namespace zucli
