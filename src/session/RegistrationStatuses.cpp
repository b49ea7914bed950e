// SPDX-License-Identifier: MIT
#include "session/RegistrationStatuses.h"

#include <sys/stat.h>

#include <string_view>

namespace zuvarnok {

namespace {

// The components of a path after its first `skip` bytes, either separator.
std::vector<std::string_view> components(std::string_view path, size_t skip) {
  std::vector<std::string_view> parts;
  for (size_t at = skip; at < path.size();) {
    const size_t end = path.find_first_of("/\\", at);
    const size_t stop = end == std::string_view::npos ? path.size() : end;
    // Empty parts are dropped, so leading, doubled or trailing separators add nothing: "/a//b"
    // gives a and b.
    if (stop > at) parts.push_back(path.substr(at, stop - at));
    at = stop + 1;
  }
  return parts;
}

}  // namespace

bool RegistrationStatuses::look(std::string path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return false;
  // The root just after the first open made the device cache in it, say.
  std::shared_ptr<const zusysq::YoungDirectory> young;
  // A settled status is enough by itself. A young one is accepted only for a directory whose
  // entries could be listed, since those names can be compared later.
  if (!zufile::settled(info) && (!S_ISDIR(info.st_mode) || !(young = zusysq::YoungDirectory::list(path, info))))
    return false;
  looked_.push_back({std::move(path), zufile::FileVersion::of(info), std::move(young)});
  return true;
}

bool RegistrationStatuses::take(const std::string& root, const std::string& target, const std::string& directory,
                                const std::vector<zusysq::DirectoryEntry>& files) {
  // Starts afresh on each call. After a false return the list may be empty or partial, so
  // unchanged() means something only after a true one.
  looked_.clear();
  if (directory.compare(0, root.size(), root) != 0) return false;
  const std::vector<std::string_view> native = components(directory, root.size());
  const std::vector<std::string_view> named = components(target, 0);
  // Matched from the end: the target's leading part names the root.
  std::string parent = root;
  for (size_t i = 0; i < native.size(); ++i) {
    // With target C:\ZU-RT\SYSTEM\shared and native parts system and shared, the offset is 2:
    // SYSTEM differs from system, so the root is recorded, while shared matches and its parent is
    // not.
    const bool exact = named.size() >= native.size() && named[named.size() - native.size() + i] == native[i];
    if (!exact && !look(parent)) return false;
    parent += '/';
    parent += native[i];
  }
  if (!look(directory)) return false;
  for (const zusysq::DirectoryEntry& file : files) {
    if (!look(zusysq::entryPath(directory, file.name))) return false;
  }
  return true;
}

bool RegistrationStatuses::unchanged() const {
  for (const Looked& looked : looked_) {
    struct stat info {};
    if (::stat(looked.path.c_str(), &info) != 0 || zufile::FileVersion::of(info) != looked.version) return false;
    // Equal times do not prove a young directory unchanged, so its entry names are compared as
    // well.
    if (looked.young && !looked.young->sameNames(looked.path)) return false;
  }
  return true;
}

}  // namespace zuvarnok
