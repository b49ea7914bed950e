// SPDX-License-Identifier: MIT
#pragma once
// installed, supported and resource: the commands over the C API (through
// zuvarnok/zuvarnok.hpp); the watching commands are in Watch.h.
#include <optional>
#include <string>
#include <vector>

#include "DeviceColumns.h"
#include "FittedTable.h"

namespace zucli {

struct ListOptions {
  bool json = false;
  bool headings = true;
  std::optional<std::vector<const DeviceColumn*>> columns;  // -o
  std::optional<size_t> width;                              // --width
};

int listDevices(zuvarnok::Session::Kind kind, const std::string& driver, const ListOptions& options);
// The fitted table, then (with headings) the count, the columns left out
// and `after`.
void printCountedTable(const std::vector<const DeviceColumn*>& columns, const std::vector<Row>& rows,
                       const ListOptions& options, const std::string& after = "");
int printResourceName(const std::string& driver, const std::string& device);

}  // namespace zucli
