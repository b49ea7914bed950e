// SPDX-License-Identifier: MIT
// What the description files and the hardware settings files look like
// now, for a service that cannot watch them: a file made, removed,
// renamed, replaced or written, and a directory on the way that comes,
// goes or turns unreadable, each changes the stamp; other files do not.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace zusys {

struct FileMark {
  std::string path;
  int error = 0;  // the errno of a place that is there but cannot be read; 0 otherwise
  uint64_t device = 0, inode = 0, size = 0, mode = 0;
  int64_t modified = 0, changed = 0;  // nanoseconds

  friend bool operator==(const FileMark&, const FileMark&) = default;
};

using DescriptionStamp = std::vector<FileMark>;

// Costs one status per file and one listing per directory on the way.
DescriptionStamp takeDescriptionStamp(const std::filesystem::path& root);

}  // namespace zusys
