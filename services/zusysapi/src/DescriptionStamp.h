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

// The settings files' marks alone, as a stamp has them first.
void markSettingsFiles(const std::filesystem::path& root, DescriptionStamp& stamp);

// Whether no marked file was written in the last two seconds
// (zufile::settled): a stamp with a younger file may equal a later one
// although that file was written again meanwhile.
bool settled(const DescriptionStamp& stamp);

}  // namespace zusys
