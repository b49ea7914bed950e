// SPDX-License-Identifier: MIT
#include "diagnosis/Drivers.h"

#include <iostream>

#include "ExitStatus.h"
#include "Output.h"
#include "diagnosis/RegistrationFiles.h"

namespace zucli {

namespace {

// Lists the drivers that the parsed registration files declare, as JSON or as a table. One pass
// over the files fills both the JSON list and the table rows, and only one of them is then
// printed. A file that could not be read or parsed adds no drivers; it is named on standard error
// after the output, and the command still exits with success.
nlohmann::ordered_json textOrNull(const std::string& text) {
  return text.empty() ? nlohmann::ordered_json() : nlohmann::ordered_json(text);
}

// The comma goes in only once there is text before it, so {"a", "b"} gives "a,b" and an empty list
// gives "".
std::string joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ",") + name;
  return text;
}

}  // namespace

int driversCommand(bool json, bool headings) {
  const std::vector<RegistrationFile> files = readRegistrationFiles();
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  std::vector<Row> rows;
  for (const RegistrationFile& file : files) {
    for (const RegisteredDriver& driver : file.drivers) {
      nlohmann::ordered_json products = nlohmann::ordered_json::array();
      for (const RegisteredProduct& product : driver.products) {
        products.push_back({{"product_id", product.productNumber}, {"model", product.model},
                            {"category", product.category}});
      }
      // An absent driverName becomes "" and then null, so scripts see null for absent and empty
      // alike.
      list.push_back({{"names", driver.namesToMatch},
                      {"specific_driver", textOrNull(driver.specificDriver)},
                      {"ivi_class", textOrNull(driver.iviClass)},
                      {"driver_name", textOrNull(driver.driverName.value_or(""))},
                      {"file", file.path},
                      {"products", products}});
      rows.push_back({oneLine(joined(driver.namesToMatch)), oneLine(driver.specificDriver.empty() ? "-" : driver.specificDriver),
                      oneLine(driver.iviClass.empty() ? "-" : driver.iviClass),
                      oneLine(driver.driverName.value_or("-")), std::to_string(driver.products.size()), file.name});
    }
  }
  if (json) {
    printJson({{"drivers", list}});
  } else {
    printTable(headings ? Row{"NAMES", "DRIVER", "IVICLASS", "DRIVERNAME", "PRODUCTS", "FILE"} : Row{}, rows);
  }
  // Goes to standard error, so standard output stays parseable under --json.
  for (const RegistrationFile& file : files) {
    if (!file.readable || file.failure) {
      std::cerr << "zuvarnok: " << file.path << " cannot be read as a registration file; run 'zuvarnok doctor'\n";
    }
  }
  return kExitSuccess;
}

}  // namespace zucli
