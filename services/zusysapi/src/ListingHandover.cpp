// SPDX-License-Identifier: MIT
#include "ListingHandover.h"

#include <algorithm>
#include <utility>

namespace zusys {

// Keeps at most one listing per thread, stamped with a steady-clock time that changes to the
// system time do not affect. Giving and taking both first drop the expired entries of all threads,
// then look for the caller's own: give replaces it or adds one, take removes it.
void ListingHandover::dropExpired(std::chrono::steady_clock::time_point now) {
  // An entry exactly 1000 ms old is still kept.
  std::erase_if(given_, [&](const Given& given) { return now - given.at > kLife; });
}

void ListingHandover::give(std::shared_ptr<const DeviceListing> listing) {
  const auto now = std::chrono::steady_clock::now();
  const std::thread::id self = std::this_thread::get_id();
  // Declared before the lock, hence destroyed after it is released.
  std::shared_ptr<const DeviceListing> replaced;  // freed outside the lock
  const std::lock_guard lock(mutex_);
  dropExpired(now);
  for (Given& given : given_) {
    if (given.thread != self) continue;
    replaced = std::exchange(given.listing, std::move(listing));
    given.at = now;
    return;
  }
  given_.push_back(Given{self, now, std::move(listing)});
}

std::shared_ptr<const DeviceListing> ListingHandover::take() {
  const auto now = std::chrono::steady_clock::now();
  const std::thread::id self = std::this_thread::get_id();
  const std::lock_guard lock(mutex_);
  if (given_.empty()) return nullptr;
  dropExpired(now);
  const auto mine = std::find_if(given_.begin(), given_.end(), [&](const Given& given) { return given.thread == self; });
  if (mine == given_.end()) return nullptr;
  std::shared_ptr<const DeviceListing> listing = std::move(mine->listing);
  given_.erase(mine);
  return listing;
}

}  // namespace zusys
