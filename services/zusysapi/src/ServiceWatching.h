// SPDX-License-Identifier: MIT
// A framework's watching: the description files' watches, the hardware
// monitor and the watcher thread, set up with the framework or, watched on
// demand (kZuSysLocalFrameworkWatchedOnDemand), at its first check or its
// first look at the hardware. Until then the listings keep what they saw
// (the settings files' marks, DescriptionStamp.h, each description file's
// status as read and, while one was written in the last two seconds, when
// a status may not tell two writes apart, the descriptions themselves), and
// the start reports any difference from that, so a change between a search
// and the first check is never missed.
// Threads: every call may run at once on any threads.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <vector>

#include "ChangeSource.h"
#include "DescriptionStamp.h"
#include "ServiceWatcher.h"
#include "descriptions/DeviceDirectory.h"
#include "hardware/HardwareMonitor.h"

namespace zusys {

class ServiceWatching {
public:
  // callback gets every change found, from the watcher thread or from a
  // check's thread.
  ServiceWatching(std::filesystem::path root, bool onDemand, ChangeSource::Report callback);
  // Stops the thread first: no callback runs once it returns.
  ~ServiceWatching();

  ServiceWatching(const ServiceWatching&) = delete;
  ServiceWatching& operator=(const ServiceWatching&) = delete;

  // For the hardware expert's looks, listening (the watching started);
  // lives as long as this.
  HardwareMonitor& startedMonitor();

  // listDevices (descriptions/DeviceDirectory.h); before the start, what it
  // saw is kept as the baseline, or compared with it: a difference is
  // reported (kZuSysChangeRescanned) and becomes the baseline.
  DeviceListing list();

  // Starts watching unless it does, reporting on this thread each change
  // since the baseline, then has every source look for the changes it
  // cannot hear (ServiceWatcher::check).
  void check();
  // check once watching, and null; before, a listing (list), which tells
  // what changed since the last, for the search that follows.
  std::shared_ptr<const DeviceListing> look();
  // look, unless the files' statuses are still those of the baseline
  // (null then): before the start, a look that reads no description.
  std::shared_ptr<const DeviceListing> glance();

  // What a listing saw, kept as two hashes of it, which the process
  // holds whatever the number of files.
  struct Seen {
    uint64_t first = 0, second = 0;
    bool withDescriptions = false;
    bool operator==(const Seen&) const = default;
  };

private:
  // The settings files' marks, the listing's, and its descriptions too
  // when withDescriptions.
  static Seen see(const DescriptionStamp& settings, const DeviceListing& listing, bool withDescriptions);
  Seen seeNow(bool withDescriptions);
  // Not watching, and the settings files and description files have the
  // statuses of a baseline that kept no descriptions.
  bool sameStatusesAsBaseline();
  void startOnce();
  void start();

  const std::filesystem::path root_;
  const ChangeSource::Report callback_;
  const std::shared_ptr<HardwareMonitor> monitor_;
  std::recursive_mutex startLock_;  // a handler called by the start may check again
  bool starting_ = false;
  std::atomic<bool> started_{false};
  // Held shared by a listing that keeps its marks, and for a moment alone
  // by the start: a listing that began before it has kept its marks when
  // the start compares them, and one after it keeps none.
  std::shared_mutex listingLock_;
  bool watching_ = false;  // under listingLock_
  std::mutex baselineLock_;
  std::optional<Seen> baseline_;
  std::unique_ptr<ServiceWatcher> watcher_;
};

}  // namespace zusys
