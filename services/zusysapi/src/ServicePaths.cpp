// SPDX-License-Identifier: MIT
#include "ServicePaths.h"

#include <sys/stat.h>

#include <string>
#include <system_error>
#include <vector>

#include "platform/CaseLookup.h"
#include "platform/ListedFolders.h"
#include "platform/FileStatus.h"
#include "platform/StandardPaths.h"

namespace zusys {

namespace fs = std::filesystem;

// Made absolute first and normalised after, so "." and ".." parts are resolved by text alone,
// without following links.
fs::path installationRoot() {
  fs::path root = zusysq::rootDirectory();
  std::error_code error;
  fs::path absolute = fs::absolute(root, error);
  // When the absolute path cannot be had, root stays as it was given, possibly relative.
  if (!error) root = absolute.lexically_normal();
  // Normalising keeps a trailing slash: "/opt/zu/" has an empty filename, and its parent path is
  // "/opt/zu". For "/" the parent is "/" itself.
  if (!root.has_filename() && root.has_parent_path()) root = root.parent_path();
  return root;
}

std::vector<std::string> entryNames(const fs::path& dir) { return zusysq::entryNames(dir.string()); }

namespace {

// name in dir, whose status `folder` was just taken: from the names kept
// of it while it stands as it was listed (platform/ListedFolders.h), else
// by a look at the exact name and, when that is missing, a listing.
std::optional<fs::path> entryIn(const std::string& base, std::string_view name, const struct stat* folder) {
  if (folder != nullptr && zusysq::namesKept(base)) {
    if (auto names = zusysq::namesAsListed(base, *folder)) {
      const auto entry = zusysq::entryAmong(*names, name);
      // A kept listing that still holds settles the matter: a name not in it is missing, with no
      // further look at the disk.
      if (!entry) return std::nullopt;
      return fs::path(base + "/" + *entry);
    }
  }
  std::string exact = base + "/" + std::string(name);
  struct stat info {};
  // lstat, so a symbolic link counts as an entry even when its target is gone.
  if (::lstat(exact.c_str(), &info) == 0) return fs::path(std::move(exact));
  struct stat now {};
  std::optional<std::string> match;
  // Only a missing exact name costs this look at the folder. `now` is declared outside the branch
  // because `folder` points at it from here on.
  if (folder == nullptr && ::stat(base.c_str(), &now) == 0 && S_ISDIR(now.st_mode)) folder = &now;
  if (folder != nullptr && S_ISDIR(folder->st_mode)) {
    match = zusysq::findNoCaseListing(base, *folder, name);
  } else {
    match = zusysq::findEntryNoCase(base, name);
  }
  if (!match) return std::nullopt;
  return fs::path(base + "/" + *match);
}

}  // namespace

std::optional<fs::path> resolveEntry(const fs::path& dir, std::string_view name) {
  const std::string base = dir.string();
  struct stat folder {};
  // Without kept names the status is not taken here; entryIn takes it itself if it comes to need
  // it.
  const bool looked = zusysq::namesKept(base) && ::stat(base.c_str(), &folder) == 0;
  return entryIn(base, name, looked ? &folder : nullptr);
}

std::optional<fs::path> exactlyBelow(const fs::path& dir, std::span<const std::string_view> parts,
                                     struct stat* status) {
  std::string whole = dir.string();
  for (std::string_view part : parts) {
    whole.push_back('/');
    whole.append(part);
  }
  struct stat info {};
  struct stat& result = status != nullptr ? *status : info;
  // With `status` a link is followed, so a dangling one gives nullopt; without it the link itself
  // is enough.
  if ((status != nullptr ? ::stat(whole.c_str(), &result) : ::lstat(whole.c_str(), &result)) != 0)
    return std::nullopt;
  return fs::path(std::move(whole));
}

std::optional<ServiceDirectory> serviceDirectory(const fs::path& root) {
  ServiceDirectory found;
  if (auto exact = exactlyBelow(root, kServiceDirectory, &found.status)) {
    found.path = std::move(*exact);
    found.looked = true;
    return found;
  }
  auto dir = resolveBelow(root, kServiceDirectory);
  if (!dir) return std::nullopt;
  found.path = std::move(*dir);
  // A dangling link gets here: resolveBelow accepts it, this stat fails, and `looked` stays false,
  // so entryOf passes no status on.
  found.looked = ::stat(found.path.c_str(), &found.status) == 0;
  return found;
}

std::optional<fs::path> entryOf(const ServiceDirectory& dir, std::string_view name) {
  return entryIn(dir.path.string(), name, dir.looked ? &dir.status : nullptr);
}

std::optional<fs::path> serviceFile(const fs::path& root, std::string_view name) {
  const auto dir = serviceDirectory(root);
  if (!dir) return std::nullopt;
  return entryOf(*dir, name);
}

bool isDirectory(const fs::path& path) {
  std::error_code error;
  // The error_code overload does not throw on a failed look; the answer is then false.
  return fs::is_directory(path, error);
}

}  // namespace zusys
