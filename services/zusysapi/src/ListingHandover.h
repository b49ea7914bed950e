// SPDX-License-Identifier: MIT
// One listing of the description files for both questions of a search:
// the experts (enumerateExperts), then the resources (findResources) on
// the same thread right after, as an open asks them. The second answers
// from the listing the first took, so each file is looked at and read
// once per search, and the scope a caller builds from the experts fits
// the resources found. A listing is handed over once, to its own thread,
// and only within kLife of its taking: a later search lists afresh.
// Threads: give and take may run at once on any threads (one mutex).
#pragma once

#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "descriptions/DeviceDirectory.h"

namespace zusys {

class ListingHandover {
public:
  static constexpr std::chrono::milliseconds kLife{1000};

  // The listing this thread took, for its next take.
  void give(std::shared_ptr<const DeviceListing> listing);
  // What this thread gave within kLife and has not taken yet; null if none.
  std::shared_ptr<const DeviceListing> take();

private:
  struct Given {
    std::thread::id thread;
    std::chrono::steady_clock::time_point at;
    std::shared_ptr<const DeviceListing> listing;
  };
  // Drops what is past its life, so that listings given and never taken
  // are not held.
  void dropExpired(std::chrono::steady_clock::time_point now);

  std::mutex mutex_;
  std::vector<Given> given_;  // one per thread at most
};

}  // namespace zusys
