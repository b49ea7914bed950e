// SPDX-License-Identifier: MIT
// The hardware expert: PCI, PCI Express, PXI and USB devices of the
// vendors configured in hardware.ini, found through libudev.
//
// It keeps its last scan and describes it again for a later search while
// nothing the scan read can have changed: hardware.ini names the same
// vendors and rules, the service reported no change since, and the
// hardware's fingerprint (HardwareFingerprint.h) is as it was before the
// scan. So a second open right after a first (a session over every driver
// after one driver's) reads sysfs once, and lists what a scan now would.
// The settings files are read afresh for every search.
// Threads: devices may run on any threads at once.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "ExpertNames.h"
#include "HardwareConfig.h"
#include "HardwareFingerprint.h"
#include "HardwareInventory.h"
#include "descriptions/DeviceDescription.h"

namespace zusys {

class HardwareMonitor;

class HardwareExpert {
public:
  // monitor: the hardware monitor, listening once it returns (the first
  // look starts the service's watching); changes: how many changes the
  // service has reported, which only grows; both outlive the expert.
  HardwareExpert(std::function<HardwareMonitor&()> monitor, const std::atomic<uint64_t>& changes)
      : monitor_(std::move(monitor)), changes_(changes) {}

  // Nothing without a usable hardware.ini.
  std::vector<std::shared_ptr<const DeviceDescription>> devices(const std::filesystem::path& root);

private:
  struct Scan {
    HardwareConfig config;
    uint64_t changes = 0;             // reported before the scan began
    HardwareFingerprint fingerprint;  // taken before the scan began
    HardwareInventory inventory;
  };
  std::shared_ptr<const Scan> scan(const HardwareConfig& config);

  const std::function<HardwareMonitor&()> monitor_;
  const std::atomic<uint64_t>& changes_;
  std::mutex mutex_;  // over kept_ alone: scans run outside it
  std::shared_ptr<const Scan> kept_;
};

}  // namespace zusys
