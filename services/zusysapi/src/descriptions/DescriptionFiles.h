// SPDX-License-Identifier: MIT
// The description files of a folder, as every search lists them: "*.ini"
// in any case, in file-name order ignoring case. Shared with the lister's
// doctor so that it checks exactly the files the service reads.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <vector>

namespace zusys {

struct DescriptionFile {
  std::filesystem::path path;
  bool regular = false;  // false: not a regular file (or gone), so skipped
  int gone = 0;          // the errno of a file gone since the listing (or a dangling link)
  struct stat info {};
};

// A directory that is there but cannot be listed, or a file in it that is
// there but cannot be looked at, throws zufile::UnreadablePlace.
std::vector<DescriptionFile> listDescriptionFiles(const std::filesystem::path& dir);

}  // namespace zusys
