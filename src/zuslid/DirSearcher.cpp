#include "zuslid/DirSearcher.h"

#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <new>

#include "platform/StandardPaths.h"
#include "platform/compareNoCase.h"

namespace zuslid {

namespace {

bool listedBefore(const DirSearcher::Entry& a, const DirSearcher::Entry& b) {
  const int32_t order = zuhtl::compareNoCase(a.name.c_str(), b.name.c_str());
  if (order != 0) return order < 0;
  return std::strcmp(a.name.c_str(), b.name.c_str()) < 0;
}

}  // namespace

std::string DirSearcher::entryPath(const std::string& nativeDir, const std::string& name) {
  if (nativeDir.empty() || nativeDir.back() == '/') return nativeDir + name;
  return nativeDir + "/" + name;
}

bool DirSearcher::isRegularFile(const std::string& nativePath) {
  struct stat info {};
  return ::stat(nativePath.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool DirSearcher::isDirectory(const std::string& nativePath) {
  struct stat info {};
  return ::stat(nativePath.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::vector<DirSearcher::Entry> DirSearcher::list(const std::string& nativeDir, const char* pattern) {
  std::vector<Entry> entries;
  const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(nativeDir.c_str()), &::closedir);
  if (!dir) {
    if (errno == ENOMEM) throw std::bad_alloc();  // not an empty directory
    return entries;
  }
  while (const dirent* found = ::readdir(dir.get())) {
    const char* name = found->d_name;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
    if (::fnmatch(pattern, name, FNM_CASEFOLD) != 0) continue;
    const std::string path = entryPath(nativeDir, name);
    entries.push_back({name, isDirectory(path), isRegularFile(path)});
  }
  std::sort(entries.begin(), entries.end(), listedBefore);
  return entries;
}

void DirSearcher::search(const std::string& directory, const char* pattern,
                         std::vector<std::string>& names, zuerr::Status& status) {
  if (status.isError()) return;
  names.clear();
  for (Entry& entry : list(zusysq::nativePath(directory), pattern)) names.push_back(std::move(entry.name));
}

}  // namespace zuslid
