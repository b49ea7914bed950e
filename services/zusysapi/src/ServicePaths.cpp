// SPDX-License-Identifier: MIT
#include "ServicePaths.h"

#include <dirent.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <system_error>

#include "NoCase.h"
#include "platform/SafeFile.h"
#include "platform/UnreadablePlace.h"

namespace zusys {

namespace fs = std::filesystem;

fs::path installationRoot() {
  const char* variable = std::getenv("ZU_RT_ROOT");
  fs::path root = (variable != nullptr && *variable != 0) ? fs::path(variable) : fs::path(ZU_RT_DEFAULT_ROOT);
  std::error_code error;
  fs::path absolute = fs::absolute(root, error);
  if (!error) root = absolute.lexically_normal();
  if (!root.has_filename() && root.has_parent_path()) root = root.parent_path();
  return root;
}

std::vector<std::string> entryNames(const fs::path& dir) {
  std::vector<std::string> names;
  const std::unique_ptr<DIR, int (*)(DIR*)> listing(::opendir(dir.c_str()), &::closedir);
  if (!listing) {
    if (errno == ENOMEM) throw std::bad_alloc();
    if (zufile::meansAbsent(errno)) return names;
    throw zufile::UnreadablePlace(dir.string(), errno);
  }
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(listing.get());
    if (entry == nullptr) {
      // A listing cut short is no shorter directory.
      if (errno != 0) throw zufile::UnreadablePlace(dir.string(), errno);
      break;
    }
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
      names.emplace_back(entry->d_name);
  }
  return names;
}

std::optional<fs::path> resolveEntry(const fs::path& dir, std::string_view name) {
  std::error_code error;
  fs::path exact = dir / fs::path(std::string(name));
  if (fs::exists(fs::symlink_status(exact, error))) return exact;
  const std::string* best = nullptr;
  const std::vector<std::string> names = entryNames(dir);
  for (const std::string& entry : names) {
    if (equalsNoCase(entry, name) && (best == nullptr || lessNoCase(entry, *best))) best = &entry;
  }
  if (best == nullptr) return std::nullopt;
  return dir / *best;
}

std::optional<fs::path> serviceFile(const fs::path& root, std::string_view name) {
  const auto dir = resolveBelow(root, kServiceDirectory);
  if (!dir) return std::nullopt;
  return resolveEntry(*dir, name);
}

bool isDirectory(const fs::path& path) {
  std::error_code error;
  return fs::is_directory(path, error);
}

}  // namespace zusys
