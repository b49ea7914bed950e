// SPDX-License-Identifier: MIT
#include "platform/ListedFolders.h"

#include <algorithm>
#include <mutex>

#include "platform/CaseLookup.h"
#include "platform/FileStatus.h"

namespace zusysq {

namespace {

// Remembers the names of a few small directories for the whole process, so that repeated lookups
// ignoring case need not list them again. A lookup passes the directory's current status; names
// kept under an equal one are used, otherwise the directory is listed and offered for keeping. One
// mutex guards the shared list, and names are copied out under it.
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

}  // namespace

bool namesKept(const std::string& dir) {
  const std::lock_guard lock(listedLock());
  return std::any_of(listedFolders().begin(), listedFolders().end(),
                     [&](const ListedFolder& folder) { return folder.dir == dir; });
}

std::optional<std::vector<std::string>> namesAsListed(const std::string& dir, const struct stat& status) {
  const zufile::FileVersion now = zufile::FileVersion::of(status);
  const std::lock_guard lock(listedLock());
  for (const ListedFolder& folder : listedFolders())
    if (folder.dir == dir) return folder.status == now ? std::optional(folder.names) : std::nullopt;
  return std::nullopt;
}

// The status must be taken before the names are listed: a change in between then shows as a
// mismatch at the next lookup.
void keepListed(const std::string& dir, const struct stat& status, const std::vector<std::string>& names) {
  if (!zufile::settled(status) || names.size() > kListedNames) return;
  ListedFolder kept{dir, zufile::FileVersion::of(status), names};
  const std::lock_guard lock(listedLock());
  std::vector<ListedFolder>& folders = listedFolders();
  // Dropping the folder's old entry first means that refreshing it in a full list evicts no other.
  std::erase_if(folders, [&](const ListedFolder& folder) { return folder.dir == dir; });
  // The front is the entry kept longest ago; lookups do not reorder.
  if (folders.size() == kListedFolders) folders.erase(folders.begin());
  folders.push_back(std::move(kept));
}

std::optional<std::string> entryAmong(const std::vector<std::string>& names, std::string_view name) {
  // With "A" and "a" both present, "a" finds itself here, where findNameNoCase would give "A".
  if (std::find(names.begin(), names.end(), name) != names.end()) return std::string(name);
  return findNameNoCase(names, name);
}

std::optional<std::string> findNoCaseListing(const std::string& dir, const struct stat& status,
                                             std::string_view name) {
  std::optional<std::vector<std::string>> names = namesAsListed(dir, status);
  if (!names) {
    // Listed without the lock, so a slow directory does not hold up other threads.
    names = entryNames(dir);
    keepListed(dir, status, *names);
  }
  return findNameNoCase(*names, name);
}

}  // namespace zusysq
