// SPDX-License-Identifier: MIT
#include "DeviceChanges.h"

#include <map>
#include <string_view>

namespace zucli {

namespace {

// Compares two device lists by giving every device a text key and looking up each list's keys in
// the other. The key comes from the GUID or, failing that, from a fixed run of column values in
// which "-" holds the place of an unknown one, as in "at 0x10 A1 2 13 0 -". deviceKeys numbers
// repeated keys, and compareDevices then sorts devices into removed, added and changed.
std::string identityOf(const DeviceValues& device) {
  if (const auto guid = columnText(device, "guid")) return "guid " + *guid;
  // Without a GUID the library numbers a device by its location (a
  // traditional DAQ device by its own number): the same things here.
  std::string key = "at";
  for (const char* part : {"product_id", "serial_number", "bus", "socket", "function", "device_number"})
    key += " " + columnText(device, part).value_or("-");
  return key;
}

std::map<std::string, size_t> byKey(const std::vector<std::string>& keys) {
  std::map<std::string, size_t> positions;
  for (size_t i = 0; i < keys.size(); ++i) positions.emplace(keys[i], i);
  return positions;
}

}  // namespace

const char* changeWord(ChangeKind kind) {
  switch (kind) {
    case ChangeKind::Added:
      return "added";
    case ChangeKind::Removed:
      return "removed";
    case ChangeKind::Changed:
      break;
  }
  return "changed";
}

std::vector<std::string> deviceKeys(const std::vector<DeviceValues>& devices) {
  std::vector<std::string> keys;
  std::map<std::string, unsigned> seen;
  for (const DeviceValues& device : devices) {
    std::string key = identityOf(device);
    // The first lookup creates the count as 0, so the first device keeps the plain key and the
    // next equal ones become "#2" and "#3".
    const unsigned earlier = seen[key]++;
    if (earlier > 0) key += " #" + std::to_string(earlier + 1);
    keys.push_back(std::move(key));
  }
  return keys;
}

std::vector<DeviceChange> compareDevices(const std::vector<DeviceValues>& before,
                                         const std::vector<DeviceValues>& after) {
  // If the first of two devices with equal keys goes, the one left takes the plain key, and "#2"
  // is reported as removed.
  const std::vector<std::string> oldKeys = deviceKeys(before), newKeys = deviceKeys(after);
  const std::map<std::string, size_t> oldPlaces = byKey(oldKeys), newPlaces = byKey(newKeys);
  std::vector<DeviceChange> changes;
  for (size_t i = 0; i < before.size(); ++i)
    if (newPlaces.count(oldKeys[i]) == 0) changes.push_back({ChangeKind::Removed, before[i], {}, {}});
  for (size_t i = 0; i < after.size(); ++i) {
    const auto old = oldPlaces.find(newKeys[i]);
    if (old == oldPlaces.end()) {
      changes.push_back({ChangeKind::Added, {}, after[i], {}});
      continue;
    }
    DeviceChange change{ChangeKind::Changed, before[old->second], after[i], {}};
    for (const DeviceColumn& column : deviceColumns()) {
      // The index moves when an earlier device comes or goes, which would mark unchanged devices
      // as changed.
      if (std::string_view(column.key) == "index") continue;
      // Comparing JSON values makes the spellings of unknown equal: "" and "N/A" are both null.
      // The stored pointer stays valid because the column list is static.
      if (jsonValue(change.before, column.key) != jsonValue(change.after, column.key))
        change.attributes.push_back(&column);
    }
    if (!change.attributes.empty()) changes.push_back(std::move(change));
  }
  return changes;
}

}  // namespace zucli
