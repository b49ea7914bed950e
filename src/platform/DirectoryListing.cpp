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
void typeOf(int folder, const char* name, unsigned char type, DirectoryEntry& entry) {
  if (type == DT_DIR || type == DT_REG) {
    entry.isDirectory = type == DT_DIR;
    entry.isRegular = type == DT_REG;
    return;
  }
  struct stat info {};
  if (::fstatat(folder, name, &info, 0) != 0) return;
  entry.isDirectory = S_ISDIR(info.st_mode);
  entry.isRegular = S_ISREG(info.st_mode);
}

// One entry of the folder's listing, kept when it matches.
void addMatching(int folder, const char* name, unsigned char type, const char* pattern,
                 std::vector<DirectoryEntry>& entries) {
  if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return;
  if (::fnmatch(pattern, name, FNM_CASEFOLD) != 0) return;
  entries.push_back({name, false, false});
  typeOf(folder, name, type, entries.back());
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
    addMatching(::dirfd(dir.get()), found->d_name, found->d_type, pattern, entries);
  }
  std::sort(entries.begin(), entries.end(), listedBefore);
  return entries;
}

int forEachEntryOf(int folder, const std::function<void(const struct dirent64&)>& each) {
  alignas(struct dirent64) char small[8192];
  std::unique_ptr<char[]> large;
  char* buffer = small;
  size_t size = sizeof small;
  for (;;) {
    const ssize_t got = ::getdents64(folder, buffer, size);
    if (got == 0) return 0;
    if (got < 0) return errno;
    for (ssize_t at = 0; at < got;) {
      const auto* found = reinterpret_cast<const struct dirent64*>(buffer + at);
      at += found->d_reclen;
      each(*found);
    }
    // Nearly full: a large directory, read on in larger steps.
    if (!large && static_cast<size_t>(got) + 512 > size) {
      constexpr size_t kLarge = 65536;
      large.reset(new char[kLarge]);
      buffer = large.get();
      size = kLarge;
    }
  }
}

std::vector<DirectoryEntry> listOpenDirectory(int folder, const char* pattern, int* error) {
  std::vector<DirectoryEntry> entries;
  const int broke = forEachEntryOf(
      folder, [&](const struct dirent64& found) { addMatching(folder, found.d_name, found.d_type, pattern, entries); });
  // A listing cut short is no shorter directory.
  if (error != nullptr) *error = broke;
  std::sort(entries.begin(), entries.end(), listedBefore);
  return entries;
}

}  // namespace zusysq
