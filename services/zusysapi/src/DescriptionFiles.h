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
  struct stat info {};
};

std::vector<DescriptionFile> listDescriptionFiles(const std::filesystem::path& dir);

}  // namespace zusys
