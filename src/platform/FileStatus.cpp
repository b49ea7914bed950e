// SPDX-License-Identifier: MIT
#include "platform/FileStatus.h"

#include <ctime>

namespace zufile {

namespace {

constexpr time_t kSettledSeconds = 2;

bool sameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

// time is at least kSettledSeconds before now.
bool before(const timespec& time, const timespec& now) {
  const time_t seconds = time.tv_sec + kSettledSeconds;
  return seconds < now.tv_sec || (seconds == now.tv_sec && time.tv_nsec <= now.tv_nsec);
}

}  // namespace

bool sameStatus(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size && a.st_mode == b.st_mode &&
         sameTime(a.st_mtim, b.st_mtim) && sameTime(a.st_ctim, b.st_ctim);
}

bool settled(const struct stat& info) {
  timespec now{};
  if (clock_gettime(CLOCK_REALTIME, &now) != 0) return false;
  return before(info.st_mtim, now) && before(info.st_ctim, now);
}

}  // namespace zufile
