// SPDX-License-Identifier: MIT
#include "DescriptionStamp.h"

#include <sys/stat.h>

#include "descriptions/DescriptionFiles.h"
#include "ServicePaths.h"
#include "platform/FileStatus.h"
#include "platform/UnreadablePlace.h"

namespace zusys {

namespace fs = std::filesystem;

namespace {

FileMark markOf(const fs::path& path, const struct stat& info) {
  return FileMark{path.string(),
                  0,
                  uint64_t{info.st_dev},
                  uint64_t{info.st_ino},
                  static_cast<uint64_t>(info.st_size),
                  uint64_t{info.st_mode},
                  info.st_mtim.tv_sec * 1000000000LL + info.st_mtim.tv_nsec,
                  info.st_ctim.tv_sec * 1000000000LL + info.st_ctim.tv_nsec};
}

// A missing file leaves no mark, so its coming and going change the stamp.
void markFile(const fs::path& path, DescriptionStamp& stamp) {
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0) stamp.push_back(markOf(path, info));
}

void markEverything(const fs::path& root, DescriptionStamp& stamp) {
  markSettingsFiles(root, stamp);
  const auto dir = resolveBelow(root, kDevicesDirectory);
  // Not the directory's own times: other files in it change nothing.
  if (!dir) return;
  const DescriptionListing listing = listDescriptionDirectory(*dir);
  for (const DescriptionFile& file : listing.files) {
    if (file.gone == 0) stamp.push_back(markOf(listing.pathOf(file), file.info));
  }
}

}  // namespace

void markSettingsFiles(const fs::path& root, DescriptionStamp& stamp) {
  const auto dir = serviceDirectory(root);
  if (!dir) return;
  for (const std::string_view name : kHardwareSettingsFiles)
    if (const auto file = entryOf(*dir, name)) markFile(*file, stamp);
}

bool settled(const DescriptionStamp& stamp) {
  for (const FileMark& mark : stamp)
    if (!zufile::settled(mark.modified, mark.changed)) return false;
  return true;
}

DescriptionStamp takeDescriptionStamp(const fs::path& root) {
  DescriptionStamp stamp;
  try {
    markEverything(root, stamp);
  } catch (const zufile::UnreadablePlace& place) {
    // The readers report the place; here it is one more mark.
    stamp.push_back(FileMark{place.path(), place.error()});
  }
  return stamp;
}

}  // namespace zusys
