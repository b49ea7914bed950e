// SPDX-License-Identifier: MIT
#include "DeviceCommands.h"

#include <iostream>

#include "DriverCheck.h"
#include "ExitStatus.h"
#include "FittedTable.h"
#include "Failure.h"
#include "Suggest.h"
#include "hardware/HardwareAddresses.h"

namespace zucli {

// Lists a driver's devices as JSON or as a table, and looks up the resource name of a single
// device. Listing first settles the columns, since they decide which costly values are read, then
// copies the devices out of the session, closes it and formats the copies. The lookup prints one
// name or, when the device is not found, gathers the existing names for a hint. Library errors are
// rethrown to the caller in both cases, after any advice has been prepared.
int listDevices(zuvarnok::Session::Kind kind, const std::string& driver, const ListOptions& options) {
  const std::vector<const DeviceColumn*> columns = options.columns.value_or(defaultDeviceColumns(options.json));
  bool withResource = false, withAddress = false;
  for (const DeviceColumn* column : columns) {
    // Wrapped in string_view so that the characters are compared and not the addresses of two
    // literals.
    withResource = withResource || std::string_view(column->key) == "resource";
    withAddress = withAddress || std::string_view(column->key) == "address";
  }
  std::vector<DeviceValues> devices;
  // A driver that no registration names lists nothing, or fails: only then
  // are the registration files read again to say so, with the closest names.
  try {
    zuvarnok::Session session(kind, driver);
    for (const zuvarnok::Device& device : session.devices()) devices.push_back(readDevice(device, withResource));
    // Closed explicitly inside the try, so an error on closing takes the same path as one on
    // reading.
    session.close();
  } catch (const zuvarnok::Error&) {
    requireKnownDriver(driver);
    // Reached when the driver check returns normally; the library's own error then goes on
    // unchanged.
    throw;
  }
  if (devices.empty()) requireKnownDriver(driver);
  // For a supported session this step is skipped, and an address column relies on the bus location
  // alone.
  if (withAddress && kind == zuvarnok::Session::Kind::Installed) findHardwareAddresses(devices);
  if (options.json) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const DeviceValues& device : devices) list.push_back(jsonObject(device, columns));
    nlohmann::ordered_json document = {
        {"driver", driver},
        {"session", kind == zuvarnok::Session::Kind::Installed ? "installed" : "supported"},
        {"count", devices.size()},
        {"devices", list}};
    printJson(document);
    return kExitSuccess;
  }
  std::vector<Row> rows;
  for (const DeviceValues& device : devices) rows.push_back(tableRow(device, columns));
  printCountedTable(columns, rows, options);
  return kExitSuccess;
}

void printCountedTable(const std::vector<const DeviceColumn*>& columns, const std::vector<Row>& rows,
                       const ListOptions& options, const std::string& after) {
  std::vector<TableColumn> table;
  // Columns chosen with -o are cut to fit, never left out.
  for (const DeviceColumn* column : columns) {
    // The third value allows a column to be dropped, and it is true only when the columns are the
    // default ones.
    table.push_back({headerOf(*column), column->shrinks, !options.columns.has_value(), column->keep});
  }
  const std::vector<std::string> dropped = printFittedTable(table, options.headings, rows, outputWidth(options.width));
  // Without headings the output is rows alone, so the count, the note on dropped columns and the
  // text in after are left out together.
  if (!options.headings) return;
  std::cout << rows.size() << (rows.size() == 1 ? " device" : " devices");
  if (!dropped.empty()) {
    std::string list;
    for (const std::string& header : dropped) list += (list.empty() ? "" : ", ") + header;
    std::cout << " (" << list << " left out to fit the terminal; -o chooses the columns, --width the width)";
  }
  std::cout << after << '\n';
}

int printResourceName(const std::string& driver, const std::string& device) {
  try {
    std::cout << zuvarnok::resourceName(driver, device) << '\n';
  } catch (const zuvarnok::Error& error) {
    // Only a missing device calls for a list of names; other errors leave at once.
    if (error.code() != ZUVARNOK_ERROR_DEVICE_NOT_FOUND) throw;
    // The library looks the name up exactly, among every driver's devices.
    std::vector<std::string> names;
    // An error thrown while this second session is read would replace the original one, and the
    // hint would not be given.
    zuvarnok::Session session = zuvarnok::Session::installed(driver);
    for (const zuvarnok::Device& each : session.devices()) names.push_back(each.name());
    session.close();
    adviseOnFailure("No installed device is named '" + device + "'" + didYouMean(device, names) +
                    "\nDevice names are compared exactly, among the devices of every driver; 'zuvarnok installed " +
                    (driver.empty() ? std::string("\"\"") : driver) + "' lists them.");
    // Rethrows the error from the name lookup, so the hint adds to the failure and does not
    // replace it.
    throw;
  }
  return kExitSuccess;
}

}  // namespace zucli
