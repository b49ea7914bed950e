// SPDX-License-Identifier: MIT
#pragma once
// Telling from a file's status whether it is as it was: what the caches of
// parsed or derived file contents compare. Shared by the library and the
// stand-in services.
#include <sys/stat.h>

#include <cstdint>

namespace zufile {

// What sameStatus compares, in 48 bytes rather than a whole status: for
// caches that keep one per file.
struct FileVersion {
  uint64_t device = 0;
  uint64_t inode = 0;
  int64_t size = 0;
  int64_t modified = 0;  // nanoseconds since the epoch
  int64_t changed = 0;
  uint32_t mode = 0;

  static FileVersion of(const struct stat& info);
  bool operator==(const FileVersion&) const = default;
};

// Device, inode, size, mode, and modification and change times to the
// nanosecond. Any write changes the change time, which no one can set back.
bool sameStatus(const struct stat& a, const struct stat& b);

// True when neither time of the status is within the last two seconds: a
// change within one tick of a file system's clock (up to two seconds on
// some) would leave times younger than that as they are, so only an older
// status may stand for the content read with it.
bool settled(const struct stat& info);
// The same of a modification and a change time, in nanoseconds since the epoch.
bool settled(int64_t modified, int64_t changed);

}  // namespace zufile
