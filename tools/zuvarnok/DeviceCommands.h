// SPDX-License-Identifier: MIT
#pragma once
// installed, supported, resource and current: the commands over the C API
// (through zuvarnok/zuvarnok.hpp).
#include <optional>
#include <string>
#include <vector>

#include "DeviceColumns.h"

namespace zucli {

struct ListOptions {
  bool json = false;
  bool headings = true;
  std::optional<std::vector<const DeviceColumn*>> columns;  // -o
  std::optional<size_t> width;                              // --width
};

int listDevices(zuvarnok::Session::Kind kind, const std::string& driver, const ListOptions& options);
int printResourceName(const std::string& driver, const std::string& device);

struct WatchOptions {
  bool json = false;
  bool watch = false;
  double interval = 1.0;                  // seconds between checks
  std::optional<double> timeout;          // seconds, then stop
  std::optional<unsigned> changes;        // stop after this many
};

// Once: prints current or changed. Watching: one line (or JSON object) per
// change until the timeout, the count, or SIGINT/SIGTERM.
int watchCurrent(const std::string& driver, const WatchOptions& options);

}  // namespace zucli
