// SPDX-License-Identifier: MIT
#include "platform/FileStatus.h"

#include <ctime>

namespace zufile {

namespace {

constexpr time_t kSettledSeconds = 2;

int64_t nanoseconds(const timespec& time) { return static_cast<int64_t>(time.tv_sec) * 1000000000 + time.tv_nsec; }

// time is at least kSettledSeconds before now.
bool before(const timespec& time, const timespec& now) {
  const time_t seconds = time.tv_sec + kSettledSeconds;
  return seconds < now.tv_sec || (seconds == now.tv_sec && time.tv_nsec <= now.tv_nsec);
}

}  // namespace

FileVersion FileVersion::of(const struct stat& info) {
  return FileVersion{static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino),
                     static_cast<int64_t>(info.st_size),  nanoseconds(info.st_mtim),
                     nanoseconds(info.st_ctim),           static_cast<uint32_t>(info.st_mode)};
}

bool sameStatus(const struct stat& a, const struct stat& b) { return FileVersion::of(a) == FileVersion::of(b); }

bool settled(const struct stat& info) {
  timespec now{};
  if (clock_gettime(CLOCK_REALTIME, &now) != 0) return false;
  return before(info.st_mtim, now) && before(info.st_ctim, now);
}

}  // namespace zufile
