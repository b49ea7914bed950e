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
  std::string name;      // the entry's name in the folder
  bool regular = false;  // false: not a regular file (or gone), so skipped
  int gone = 0;          // the errno of a file gone since the listing (or a dangling link)
  // Whether info holds the file's status. A file the folder lists as a
  // regular file may be left unlooked at (Look::kUnlessRegular): regular
  // then says what the listing says, and its status comes with its read.
  bool looked = false;
  ino_t inode = 0;  // as the folder lists it
  struct stat info {};
};

// The files, with the folder still open, so that readers name each file by
// its entry (FileAt) instead of walking the folder's path again.
struct DescriptionListing {
  std::filesystem::path dir;
  zusysq::OpenDirectory directory;
  std::vector<DescriptionFile> files;

  // A file's path, for what is said of it: made only when asked for.
  std::filesystem::path pathOf(const DescriptionFile& file) const { return dir / file.name; }
};

// Which files the listing looks at (fstatat, following links): every one,
// or only those the folder does not list as regular files (links, other
// kinds, a file system that does not tell), so that a reader that takes
// the status of what it reads pays no look before.
enum class Look { kEveryFile, kUnlessRegular };

// A directory that is there but cannot be listed, or a file in it that is
// there but cannot be looked at, throws zufile::UnreadablePlace.
DescriptionListing listDescriptionDirectory(const std::filesystem::path& dir, Look look = Look::kEveryFile);
// Looks at a file the listing left unlooked at, as the listing would have.
void lookAt(const DescriptionListing& listing, DescriptionFile& file);

}  // namespace zusys
