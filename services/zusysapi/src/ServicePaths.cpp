// SPDX-License-Identifier: MIT
#include "ServicePaths.h"

#include <sys/stat.h>

#include <mutex>
#include <string>
#include <system_error>
#include <vector>

#include "platform/CaseLookup.h"
#include "platform/FileStatus.h"
#include "platform/StandardPaths.h"

namespace zusys {

namespace fs = std::filesystem;

fs::path installationRoot() {
  fs::path root = zusysq::rootDirectory();
  std::error_code error;
  fs::path absolute = fs::absolute(root, error);
  if (!error) root = absolute.lexically_normal();
  if (!root.has_filename() && root.has_parent_path()) root = root.parent_path();
  return root;
}

std::vector<std::string> entryNames(const fs::path& dir) { return zusysq::entryNames(dir.string()); }

namespace {

// Folders in which a name was missing in its exact case, with their names
// and their status when listed: while that status stands, and had settled
// then (so that a change within one tick of the file clock would show), a
// name missing again is looked for among those names instead of listing
// the folder again. The service asks so for its settings files at every
// call; a few small folders are met.
struct ListedFolder {
  std::string dir;
  zufile::FileVersion status;
  std::vector<std::string> names;
};
constexpr size_t kListedFolders = 8;
constexpr size_t kListedNames = 64;

std::mutex& listedLock() {
  static std::mutex lock;
  return lock;
}

std::vector<ListedFolder>& listedFolders() {
  static std::vector<ListedFolder> folders;
  return folders;
}

std::optional<std::vector<std::string>> namesAsListed(const std::string& dir, const struct stat& status) {
  const zufile::FileVersion now = zufile::FileVersion::of(status);
  const std::lock_guard lock(listedLock());
  for (const ListedFolder& folder : listedFolders())
    if (folder.dir == dir) return folder.status == now ? std::optional(folder.names) : std::nullopt;
  return std::nullopt;
}

void keepListed(const std::string& dir, const struct stat& status, const std::vector<std::string>& names) {
  if (!zufile::settled(status) || names.size() > kListedNames) return;
  const std::lock_guard lock(listedLock());
  std::vector<ListedFolder>& folders = listedFolders();
  std::erase_if(folders, [&](const ListedFolder& folder) { return folder.dir == dir; });
  if (folders.size() == kListedFolders) folders.erase(folders.begin());
  folders.push_back(ListedFolder{dir, zufile::FileVersion::of(status), names});
}

}  // namespace

std::optional<fs::path> resolveEntry(const fs::path& dir, std::string_view name) {
  const std::string base = dir.string();
  std::string exact = base + "/" + std::string(name);
  struct stat info {};
  if (::lstat(exact.c_str(), &info) == 0) return fs::path(std::move(exact));
  struct stat folder {};
  std::optional<std::string> match;
  if (::stat(base.c_str(), &folder) == 0 && S_ISDIR(folder.st_mode)) {
    std::optional<std::vector<std::string>> names = namesAsListed(base, folder);
    if (!names) {
      names = zusysq::entryNames(base);
      keepListed(base, folder, *names);
    }
    match = zusysq::findNameNoCase(*names, name);
  } else {
    match = zusysq::findEntryNoCase(base, name);
  }
  if (!match) return std::nullopt;
  return fs::path(base + "/" + *match);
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
