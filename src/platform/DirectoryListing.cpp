// SPDX-License-Identifier: MIT
#include "platform/DirectoryListing.h"

#include "platform/SafeFile.h"

#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <new>

#include "platform/compareNoCase.h"

namespace zusysq {

namespace {

bool listedBefore(const DirectoryEntry& a, const DirectoryEntry& b) {
  const int32_t order = zuhtl::compareNoCase(a.name.c_str(), b.name.c_str());
  if (order != 0) return order < 0;
  return std::strcmp(a.name.c_str(), b.name.c_str()) < 0;
}

// What the listing says the entry is, else what it leads to: a link is
// followed, as stat follows it, and one leading nowhere is neither.
void typeOf(DIR* dir, const dirent& found, DirectoryEntry& entry) {
  if (found.d_type == DT_DIR || found.d_type == DT_REG) {
    entry.isDirectory = found.d_type == DT_DIR;
    entry.isRegular = found.d_type == DT_REG;
    return;
  }
  struct stat info {};
  if (::fstatat(::dirfd(dir), found.d_name, &info, 0) != 0) return;
  entry.isDirectory = S_ISDIR(info.st_mode);
  entry.isRegular = S_ISREG(info.st_mode);
}

}  // namespace

std::string entryPath(const std::string& nativeDir, const std::string& name) {
  if (nativeDir.empty() || nativeDir.back() == '/') return nativeDir + name;
  return nativeDir + "/" + name;
}

bool isDirectory(const std::string& nativePath) {
  struct stat info {};
  return ::stat(nativePath.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::vector<DirectoryEntry> listDirectory(const std::string& nativeDir, const char* pattern, int* error) {
  std::vector<DirectoryEntry> entries;
  if (error != nullptr) *error = 0;
  const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(nativeDir.c_str()), &::closedir);
  if (!dir) {
    if (errno == ENOMEM) throw std::bad_alloc();  // not an empty directory
    if (error != nullptr && !zufile::meansAbsent(errno)) *error = errno;
    return entries;
  }
  for (;;) {
    errno = 0;
    const dirent* found = ::readdir(dir.get());
    if (found == nullptr) {
      // A listing cut short is no shorter directory.
      if (errno != 0 && error != nullptr) *error = errno;
      break;
    }
    const char* name = found->d_name;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
    if (::fnmatch(pattern, name, FNM_CASEFOLD) != 0) continue;
    entries.push_back({name, false, false});
    typeOf(dir.get(), *found, entries.back());
  }
  std::sort(entries.begin(), entries.end(), listedBefore);
  return entries;
}

}  // namespace zusysq
