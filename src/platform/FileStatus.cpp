// SPDX-License-Identifier: MIT
#include "platform/FileStatus.h"

#include <ctime>

namespace zufile {

namespace {

// Condenses a stat record into a comparable value, both times folded into nanosecond counts, and
// judges its age against the wall clock at the call. A status too recent now can therefore pass
// later.
constexpr time_t kSettledSeconds = 2;

int64_t nanoseconds(const timespec& time) { return static_cast<int64_t>(time.tv_sec) * 1000000000 + time.tv_nsec; }

}  // namespace

FileVersion FileVersion::of(const struct stat& info) {
  return FileVersion{static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino),
                     static_cast<int64_t>(info.st_size),  nanoseconds(info.st_mtim),
                     nanoseconds(info.st_ctim),           static_cast<uint32_t>(info.st_mode)};
}

bool sameStatus(const struct stat& a, const struct stat& b) { return FileVersion::of(a) == FileVersion::of(b); }

bool settled(const struct stat& info) { return settled(nanoseconds(info.st_mtim), nanoseconds(info.st_ctim)); }

bool settled(int64_t modified, int64_t changed) {
  timespec now{};
  // Without a clock the age is unknown, so the status counts as recent.
  if (clock_gettime(CLOCK_REALTIME, &now) != 0) return false;
  const int64_t limit = nanoseconds(now) - int64_t{kSettledSeconds} * 1000000000;
  // With now at 10 s the limit is 8 s: 8.0 passes, 8.1 does not, nor does a time in the future.
  return modified <= limit && changed <= limit;
}

}  // namespace zufile
