// SPDX-License-Identifier: MIT
#include "ListedDevices.h"

#include "zusysapi.h"

namespace zusys {

bool DeviceEntry::listedFor(const HardwareConfig& config) const {
  if (!readable) return false;
  return usb ? config.takesUsb(vendor) : config.takesPci(vendor, subsystemVendor) && !bridge;
}

DeviceSnapshot ListedDevices::withoutDeparting(const DeviceSnapshot& now) {
  DeviceSnapshot kept = now;
  for (auto it = departing_.begin(); it != departing_.end();) {
    // Gone from sysfs as well: nothing left to wait for.
    if (kept.erase(*it) == 0)
      it = departing_.erase(it);
    else
      ++it;
  }
  return kept;
}

void ListedDevices::rebase(const DeviceSnapshot& now) { listed_ = withoutDeparting(now); }

void ListedDevices::added(const std::string& key, const DeviceEntry& entry, const HardwareConfig& config,
                          const ChangeSource::Report& report) {
  departing_.erase(key);
  if (listed_.emplace(key, entry).second && entry.listedFor(config)) report(kZuSysChangeAdded);
}

void ListedDevices::removed(const std::string& key, const HardwareConfig& config,
                            const ChangeSource::Report& report) {
  departing_.insert(key);
  const auto found = listed_.find(key);
  if (found == listed_.end()) return;
  const bool listed = found->second.listedFor(config);
  listed_.erase(found);
  if (listed) report(kZuSysChangeRemoved);
}

void ListedDevices::update(const DeviceSnapshot& now, const HardwareConfig& config,
                           const ChangeSource::Report& report) {
  DeviceSnapshot kept = withoutDeparting(now);
  // An entry an event made has no inode yet: the look gives it one. A
  // device seen while its attributes were still being made (no vendor yet)
  // is listed once they can be read, without a new inode: that counts too.
  const auto same = [&config](const DeviceEntry& before, const DeviceEntry& after) {
    return (before.inode == 0 || before.inode == after.inode) && before.listedFor(config) == after.listedFor(config);
  };
  for (const auto& [key, before] : listed_) {
    const auto after = kept.find(key);
    if ((after == kept.end() || !same(before, after->second)) && before.listedFor(config)) report(kZuSysChangeRemoved);
  }
  for (const auto& [key, after] : kept) {
    const auto before = listed_.find(key);
    if ((before == listed_.end() || !same(before->second, after)) && after.listedFor(config)) report(kZuSysChangeAdded);
  }
  listed_ = std::move(kept);
}

}  // namespace zusys
