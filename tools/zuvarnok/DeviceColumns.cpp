// SPDX-License-Identifier: MIT
#include "DeviceColumns.h"

#include "Suggest.h"

#include <cstdio>
#include <stdexcept>
#include <string_view>

#include "platform/AsciiCase.h"

namespace zucli {

namespace {

// A cell or a JSON value: text, number, or nothing (unknown).
struct Value {
  // At most one of text and number is set, and neither means unknown. The readers below test text
  // first.
  std::optional<std::string> text;
  std::optional<int64_t> number;
  bool hex = false;  // the table shows the number in hexadecimal
};

constexpr const char* kNoGuid = "{00000000-0000-0000-0000-000000000000}";

// The library's texts for "not known": "N/A" for a name no registration
// gives, the empty text, the GUID of a device without one.
Value textValue(const std::string& text) {
  // The empty braces give a Value with neither member set, which later becomes "-" in the table
  // and null in JSON.
  if (text.empty() || text == "N/A" || text == kNoGuid) return {};
  return {text, std::nullopt};
}
Value optionalText(const std::optional<std::string>& text) { return text ? textValue(*text) : Value{}; }
Value numberValue(std::optional<ViInt32> number, bool hex = false) {
  return {std::nullopt, number ? std::optional<int64_t>(*number) : std::nullopt, hex};
}
Value unsignedValue(std::optional<ViInt32> number) {
  // The cast to 32 unsigned bits comes before the widening, so a stored -1 becomes 4294967295 and
  // not a negative 64-bit number.
  return {std::nullopt, number ? std::optional<int64_t>(static_cast<uint32_t>(*number)) : std::nullopt, true};
}

// A hardware device's own address (its USB port, its PCI address); else
// the PCI address of a device with a location: bus, device (socket) and
// function, where all zeros is a device without one.
Value addressValue(const DeviceValues& d) {
  if (d.hardwareAddress) return {*d.hardwareAddress, std::nullopt};
  // Any missing part makes the whole address unknown; no partial address is written.
  if (!d.bus || !d.socket || !d.function || (*d.bus == 0 && *d.socket == 0 && *d.function == 0)) return {};
  char text[32];
  // The masks keep each part to its PCI width of 8, 5 and 3 bits, so the text has a fixed length
  // that fits the buffer. Bus 2, socket 13, function 0 gives 0000:02:0d.0.
  std::snprintf(text, sizeof text, "0000:%02x:%02x.%x", static_cast<unsigned>(*d.bus) & 0xFF,
                static_cast<unsigned>(*d.socket) & 0x1F, static_cast<unsigned>(*d.function) & 0x7);
  return {std::string(text), std::nullopt};
}

// Maps a column key to its value, and the table, the JSON and the comparison of devices go through
// here. A key without a branch comes out as unknown and raises no error, so a new entry in
// deviceColumns needs a branch here too.
Value valueOf(const DeviceValues& d, std::string_view key) {
  if (key == "index") return {std::nullopt, d.index};
  if (key == "name") return textValue(d.name);
  if (key == "model") return textValue(d.model);
  if (key == "serial_number") return textValue(d.serialNumber);
  if (key == "ivi_class") return textValue(d.iviClass);
  if (key == "specific_driver") return textValue(d.specificDriver);
  if (key == "guid") return textValue(d.guid);
  if (key == "driver_version") return optionalText(d.driverVersion);
  if (key == "slot") return numberValue(d.slot);
  if (key == "chassis") return numberValue(d.chassis);
  if (key == "bus") return numberValue(d.bus);
  if (key == "socket") return numberValue(d.socket);
  // The product number is not optional, so it has no unknown state. Widening from 32 unsigned bits
  // keeps large values positive.
  if (key == "product_id") return {std::nullopt, static_cast<int64_t>(d.productId), true};
  if (key == "device_number") return numberValue(d.deviceNumber);
  if (key == "function") return numberValue(d.function);
  if (key == "address") return addressValue(d);
  if (key == "service_value_1") return unsignedValue(d.serviceValue1);
  if (key == "service_value_2") return unsignedValue(d.serviceValue2);
  if (key == "resource") return optionalText(d.resource);
  return {};
}

bool sameNoCase(std::string_view a, std::string_view b) { return zuhtl::equalsAsciiNoCase(a, b); }

}  // namespace

std::string headerOf(const DeviceColumn& column) {
  std::string header = column.key;
  for (char& c : header) c = zuhtl::asciiUpper(c);
  return header;
}

const std::vector<DeviceColumn>& deviceColumns() {
  // Built once, on the first call. Column lists elsewhere hold pointers to these elements, so the
  // vector must not change afterwards. Its order is the default order of columns in the table and
  // in JSON. The last rows give no keep value and get 0, as they are not in the default table.
  static const std::vector<DeviceColumn> kColumns{
      {"index", "", "position in the list, from 0", false, 100},
      {"name", "", "device name", true, 95},
      {"model", "", "model name", true, 90},
      {"serial_number", "SERIAL", "serial number", true, 85},
      {"ivi_class", "IVICLASS", "IVI class of the driver", true, 35},
      {"specific_driver", "DRIVER", "specific driver", true, 40},
      {"guid", "", "device GUID", true, 30},
      {"driver_version", "VERSION", "driver version (without its line end)", true, 60},
      {"slot", "", "slot", false, 70},
      {"chassis", "", "chassis number", false, 65},
      {"bus", "", "bus number", false, 25},
      {"socket", "", "socket (device) number", false, 20},
      {"product_id", "PRODUCT", "product number (hexadecimal in the table)", false, 75},
      {"device_number", "NUMBER", "device number, stable while the cache lasts", false, 55},
      {"function", "", "function number", false, 15},
      {"address", "", "PCI address (0000:02:0d.0) of a device with a bus location, USB port (1-1.2)", false, 80},
      {"service_value_1", "VALUE1", "first service value (hexadecimal in the table)"},
      {"service_value_2", "VALUE2", "second service value (hexadecimal in the table)"},
      {"resource", "", "VISA resource name (installed devices)", true},
  };
  return kColumns;
}

std::vector<const DeviceColumn*> defaultDeviceColumns(bool json) {
  std::vector<const DeviceColumn*> columns;
  for (const DeviceColumn& column : deviceColumns()) {
    const std::string_view key = column.key;
    // Left out of both forms by default; readDevice asks the library for the resource name only
    // when this column was requested.
    if (key == "resource") continue;
    // JSON carries the two service values by default, while the table shows them on request.
    if (!json && (key == "service_value_1" || key == "service_value_2")) continue;
    columns.push_back(&column);
  }
  return columns;
}

// The result points into known, which must therefore outlive it. A name given twice yields its
// column twice, in the order written.
std::vector<const DeviceColumn*> parseColumns(const std::string& list, const std::vector<DeviceColumn>& known,
                                              const char* command) {
  std::vector<const DeviceColumn*> columns;
  size_t start = 0;
  // The test is <= so that the piece after a trailing comma is looked up too: "name," ends in an
  // empty name, which matches nothing and throws, and so does an empty list.
  while (start <= list.size()) {
    // Without a further comma find returns npos, and min turns that into the end of the list. For
    // "name,SERIAL" the pieces start at 0 and 5, then start becomes 12, past the length of 11, and
    // the loop ends.
    const size_t comma = std::min(list.find(',', start), list.size());
    const std::string name = list.substr(start, comma - start);
    const DeviceColumn* found = nullptr;
    for (const DeviceColumn& column : known) {
      // The check for an empty alias keeps an empty name from matching the columns that have none.
      // The search does not stop at a match, so the last one would win.
      if (sameNoCase(name, column.key) || (*column.alias != '\0' && sameNoCase(name, column.alias))) found = &column;
    }
    if (found == nullptr) {
      // Suggestions are drawn from the current headings, not from the aliases.
      std::vector<std::string> names;
      for (const DeviceColumn& column : known) names.push_back(headerOf(column));
      throw std::invalid_argument("unknown column '" + name + "'" + didYouMean(name, names) + "; 'zuvarnok " +
                                  command + " --help' lists the columns");
    }
    columns.push_back(found);
    start = comma + 1;
  }
  return columns;
}

std::vector<const DeviceColumn*> parseDeviceColumns(const std::string& list) {
  return parseColumns(list, deviceColumns(), "installed");
}

// Copies the values out so that they can be used after the session is closed. The hardware address
// is not filled in here; until it is, addressValue falls back on bus, socket and function.
DeviceValues readDevice(const zuvarnok::Device& device, bool withResource) {
  DeviceValues values;
  values.index = device.index();
  values.name = device.name();
  values.model = device.model();
  values.serialNumber = device.serialNumber();
  values.iviClass = device.iviClass();
  values.specificDriver = device.specificDriver();
  values.guid = device.guid();
  values.driverVersion = device.driverVersion();
  values.slot = device.slot();
  values.chassis = device.chassis();
  values.bus = device.bus();
  values.socket = device.socket();
  values.productId = device.productId();
  values.deviceNumber = device.deviceNumber();
  values.function = device.function();
  values.serviceValue1 = device.serviceValue1();
  values.serviceValue2 = device.serviceValue2();
  if (withResource) {
    try {
      values.resource = device.resourceName();
    } catch (const zuvarnok::Error& error) {
      // A device the library cannot find by name just has no resource, shown as unknown. Other
      // errors go on to the caller, as they are not about this one device.
      if (error.code() != ZUVARNOK_ERROR_DEVICE_NOT_FOUND) throw;
    }
  }
  return values;
}

std::optional<std::string> columnText(const DeviceValues& device, const char* key) {
  Value value = valueOf(device, key);
  if (value.text) return std::move(value.text);
  // Numbers marked hex come from 32-bit values, so the narrowing cast below loses nothing: 255 is
  // written as 0xFF and 4294967295 as 0xFFFFFFFF.
  if (value.number && value.hex) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", static_cast<unsigned>(*value.number));
    return std::string(text);
  }
  if (value.number) return std::to_string(*value.number);
  return std::nullopt;
}

Row tableRow(const DeviceValues& device, const std::vector<const DeviceColumn*>& columns) {
  Row row;
  row.reserve(columns.size());
  for (const DeviceColumn* column : columns) {
    std::optional<std::string> text = columnText(device, column->key);
    // The dash is added here and not in columnText, so that other callers can still tell an
    // unknown value from text.
    row.push_back(text ? oneLine(std::move(*text)) : "-");
  }
  return row;
}

nlohmann::ordered_json jsonValue(const DeviceValues& device, const char* key) {
  const Value value = valueOf(device, key);
  if (value.text) return *value.text;
  // The hex mark is ignored here, so a product shown as 0xFF in the table is the number 255 in
  // JSON.
  if (value.number) return *value.number;
  return nullptr;
}

nlohmann::ordered_json jsonObject(const DeviceValues& device, const std::vector<const DeviceColumn*>& columns) {
  nlohmann::ordered_json object = nlohmann::ordered_json::object();
  // ordered_json keeps members in the order of insertion, which is the column order. A column
  // listed twice gives one member here but two cells in tableRow.
  for (const DeviceColumn* column : columns) object[column->key] = jsonValue(device, column->key);
  return object;
}

}  // namespace zucli
