// SPDX-License-Identifier: MIT
// installed --watch: like `udevadm monitor`, one line (or JSON object) per
// device that came, went or changed, found by comparing each fresh session
// with the one before it.
#include <iostream>
#include <string_view>

#include "DeviceChanges.h"
#include "Watch.h"
#include "hardware/HardwareAddresses.h"

namespace zucli {

namespace {

std::vector<DeviceValues> readDevices(const zuvarnok::Session& session) {
  std::vector<DeviceValues> devices;
  for (const zuvarnok::Device& device : session.devices()) devices.push_back(readDevice(device, true));
  findHardwareAddresses(devices);
  return devices;
}

// Every column, the resource name included.
std::vector<const DeviceColumn*> allColumns() {
  std::vector<const DeviceColumn*> columns;
  for (const DeviceColumn& column : deviceColumns()) columns.push_back(&column);
  return columns;
}

std::string shown(const DeviceValues& device, const char* key) {
  return oneLine(columnText(device, key).value_or("-"));
}

void printChange(const std::string& driver, const DeviceChange& change, bool json) {
  const DeviceValues& device = change.kind == ChangeKind::Removed ? change.before : change.after;
  if (json) {
    nlohmann::ordered_json line = {{"time", rfc3339Now()},
                                   {"driver", driver},
                                   {"action", changeWord(change.kind)},
                                   {"name", jsonValue(device, "name")},
                                   {"resource", jsonValue(device, "resource")}};
    if (change.kind == ChangeKind::Changed) {
      nlohmann::ordered_json changes = nlohmann::ordered_json::object();
      for (const DeviceColumn* column : change.attributes) {
        changes[column->key] = {{"old", jsonValue(change.before, column->key)},
                                {"new", jsonValue(change.after, column->key)}};
      }
      line["changes"] = changes;
    }
    line["device"] = jsonObject(device, allColumns());
    printJson(line, false);
    return;
  }
  std::cout << rfc3339Now() << ' ' << changeWord(change.kind) << ' ' << shown(device, "name") << ' '
            << shown(device, "resource");
  const char* separator = " ";
  for (const DeviceColumn* column : change.attributes) {
    std::cout << separator << column->key << ": " << shown(change.before, column->key) << " -> "
              << shown(change.after, column->key);
    separator = ", ";
  }
  std::cout << '\n';
}

}  // namespace

int watchInstalled(const std::string& driver, const WatchOptions& options) {
  std::vector<DeviceValues> listed;
  return watchSessions(
      driver, options, [&](const zuvarnok::Session& first) { listed = readDevices(first); },
      [&](const zuvarnok::Session& fresh, std::optional<unsigned> left) -> std::optional<unsigned> {
        std::vector<DeviceValues> now = readDevices(fresh);
        // What was read while the view went stale (a device going away
        // while its attributes were read) is looked at again.
        if (!fresh.configurationCurrent()) return std::nullopt;
        unsigned printed = 0;
        for (const DeviceChange& change : compareDevices(listed, now)) {
          if (left && printed == *left) break;
          printChange(driver, change, options.json);
          ++printed;
          // Each line at once, so that a pipe sees it when it happens.
          writeOrThrow();
        }
        listed = std::move(now);
        return printed;
      });
}

}  // namespace zucli
