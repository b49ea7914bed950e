// SPDX-License-Identifier: MIT
#include "HardwareFingerprint.h"

#include <sys/stat.h>

#include <algorithm>

#include "SysfsDevices.h"

namespace zusys {

// Gathers cheap signs that the hardware may have changed, and compares two such sets.
// fingerprintHardware adds sysfs entries and folder statuses to the monitor's look. unchangedSince
// then needs all of them equal and no event pending on either side, since a waiting event may tell
// of a change not yet counted.
bool HardwareFingerprint::unchangedSince(const HardwareFingerprint& earlier) const {
  return !monitor.eventsPending && !earlier.monitor.eventsPending && monitor.events == earlier.monitor.events &&
         monitor.devices == earlier.monitor.devices && entries == earlier.entries && folders == earlier.folders;
}

HardwareFingerprint fingerprintHardware(MonitorLook monitor) {
  HardwareFingerprint fingerprint;
  fingerprint.monitor = std::move(monitor);
  // An interface comes after its device: until it does, the device is not
  // known to be USBTMC.
  forEachEntry("/sys/bus/usb/devices", [&](const std::string& name, uint64_t inode) {
    if (name.find(':') != std::string::npos) fingerprint.entries.emplace_back("usb " + name, inode);
  });
  forEachEntry("/sys/bus/pci/slots", [&](const std::string& name, uint64_t inode) {
    fingerprint.entries.emplace_back("slot " + name, inode);
  });
  // Directory order is not fixed, and unchangedSince compares the entries position by position.
  std::sort(fingerprint.entries.begin(), fingerprint.entries.end());
  for (const char* folder : {"/sys/bus/pci/devices", "/sys/bus/usb/devices", "/sys/bus/pci/slots", "/run/udev/data"}) {
    struct stat info {};
    if (::stat(folder, &info) != 0) {
      // An empty version keeps the place, so a folder that appears later compares as different.
      fingerprint.folders.emplace_back();
      continue;
    }
    fingerprint.folders.push_back(zufile::FileVersion::of(info));
    // One unsettled folder is enough: HardwareExpert then does not keep the scan.
    fingerprint.settled = fingerprint.settled && zufile::settled(info);
  }
  return fingerprint;
}

}  // namespace zusys
