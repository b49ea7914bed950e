// SPDX-License-Identifier: MIT
#include "platform/YoungDirectory.h"

#include <algorithm>

#include "platform/CaseLookup.h"
#include "platform/FileStatus.h"
#include "platform/UnreadablePlace.h"

namespace zusysq {

namespace {

// The names of a directory's entries, sorted; false when it cannot be listed.
bool sortedNames(const std::string& directory, std::vector<std::string>& names) {
  try {
    names = entryNames(directory);
  } catch (const zufile::UnreadablePlace&) {
    return false;
  }
  std::sort(names.begin(), names.end());
  return true;
}

}  // namespace

std::unique_ptr<YoungDirectory> YoungDirectory::list(const std::string& path, const struct stat& status) {
  auto young = std::make_unique<YoungDirectory>();
  if (!sortedNames(path, young->names_)) return nullptr;
  const zufile::FileVersion version = zufile::FileVersion::of(status);
  young->modified_ = version.modified;
  young->changed_ = version.changed;
  return young;
}

bool YoungDirectory::sameNames(const std::string& path) const {
  if (settled_.load(std::memory_order_acquire)) return true;
  std::vector<std::string> names;
  if (!sortedNames(path, names) || names != names_) return false;
  // Listed after the status: any later change comes after the tick of the
  // times kept, so from now on the status alone tells of it.
  if (zufile::settled(modified_, changed_)) settled_.store(true, std::memory_order_release);
  return true;
}

}  // namespace zusysq
