// SPDX-License-Identifier: MIT
// The description files of a folder, as every search lists them: "*.ini"
// in any case, in file-name order ignoring case. Shared with the lister's
// doctor so that it checks exactly the files the service reads.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/CaseLookup.h"

namespace zusys {

struct DescriptionFile {
  std::filesystem::path path;
  std::string name;      // the entry's name in the folder
  bool regular = false;  // false: not a regular file (or gone), so skipped
  int gone = 0;          // the errno of a file gone since the listing (or a dangling link)
  struct stat info {};
};

// The files, with the folder still open, so that readers name each file by
// its entry (FileAt) instead of walking the folder's path again.
struct DescriptionListing {
  zusysq::OpenDirectory directory;
  std::vector<DescriptionFile> files;
};

// A directory that is there but cannot be listed, or a file in it that is
// there but cannot be looked at, throws zufile::UnreadablePlace.
DescriptionListing listDescriptionDirectory(const std::filesystem::path& dir);
std::vector<DescriptionFile> listDescriptionFiles(const std::filesystem::path& dir);

}  // namespace zusys
