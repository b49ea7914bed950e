// SPDX-License-Identifier: MIT
#pragma once
// The columns of a device list: one-word headers for the table, snake_case
// keys for JSON, and the value of each for one device.
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

#include "Output.h"
#include "zuvarnok/zuvarnok.hpp"

namespace zucli {

// The table heading is the JSON member in upper case (SERIAL_NUMBER for
// serial_number), as lsblk does; -o takes either in any case, and the
// one-word headings of earlier versions (SERIAL) as aliases.
struct DeviceColumn {
  const char* key;      // JSON member
  const char* alias;    // the earlier heading, still taken by -o ("" for none)
  const char* meaning;  // for --help
  bool shrinks = false; // text that may be cut to fit the terminal
  int keep = 0;         // the higher, the longer a default column stays on a narrow terminal
};

std::string headerOf(const DeviceColumn& column);

const std::vector<DeviceColumn>& deviceColumns();
// The columns listed without -o.
std::vector<const DeviceColumn*> defaultDeviceColumns(bool json);
// "NAME,MODEL,..." to columns of `known` (keys or aliases, any case); throws
// std::invalid_argument naming an unknown one and the command whose --help
// lists them.
std::vector<const DeviceColumn*> parseColumns(const std::string& list, const std::vector<DeviceColumn>& known,
                                              const char* command);
std::vector<const DeviceColumn*> parseDeviceColumns(const std::string& list);

// A device's values, read once. Unknown numbers and a version that is not
// set are empty; texts are as the library gives them, the version without
// its trailing line end. What the library reports as unknown (0xFFFFFFFF,
// "N/A", the empty text, the all-zero GUID) is written one way: null in
// JSON, "-" in the table.
struct DeviceValues {
  ViInt32 index = 0;
  std::string name, model, serialNumber, iviClass, specificDriver, guid;
  std::optional<std::string> driverVersion;
  std::optional<ViInt32> slot, chassis, bus, socket, deviceNumber, function, serviceValue1, serviceValue2;
  uint32_t productId = 0;
  std::optional<std::string> resource;  // read only when a column shows it
  std::optional<std::string> hardwareAddress;  // "1-1.2", "0001:03:00.0": findHardwareAddresses
};

DeviceValues readDevice(const zuvarnok::Device& device, bool withResource);

Row tableRow(const DeviceValues& device, const std::vector<const DeviceColumn*>& columns);
// A column's value as the table writes it (ids in hexadecimal), without the
// table's stand-in for unknown: nullopt where the value is not known.
std::optional<std::string> columnText(const DeviceValues& device, const char* key);
// A column's JSON value: text, number or null.
nlohmann::ordered_json jsonValue(const DeviceValues& device, const char* key);
nlohmann::ordered_json jsonObject(const DeviceValues& device, const std::vector<const DeviceColumn*>& columns);

}  // namespace zucli
