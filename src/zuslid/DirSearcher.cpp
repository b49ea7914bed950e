// SPDX-License-Identifier: MIT
#include "zuslid/DirSearcher.h"

#include "platform/DirectoryListing.h"
#include "platform/StandardPaths.h"
#include "zuerr/Codes.h"
#include "zuerr/Failure.h"

namespace zuslid {

void DirSearcher::search(const std::string& directory, const char* pattern,
                         std::vector<std::string>& names, zuerr::Status& status) {
  if (status.isError()) return;
  searchNative(zusysq::nativePath(directory), pattern, names, status);
}

void DirSearcher::searchNative(const std::string& nativeDirectory, const char* pattern,
                               std::vector<std::string>& names, zuerr::Status& status) {
  if (status.isError()) return;
  names.clear();
  int error = 0;
  std::vector<zusysq::DirectoryEntry> entries = zusysq::listDirectory(nativeDirectory, pattern, &error);
  if (error != 0) {
    // No registration file can be found in a directory that cannot be read.
    zuerr::Failure(zuerr::codes::kNoRegistrationFiles, "-250275", {__FILE__, 81})
        .usage("kUsageTypeBadValue", nativeDirectory)
        .errnoError(error)
        .recordInto(status);
    return;
  }
  for (zusysq::DirectoryEntry& entry : entries) names.push_back(std::move(entry.name));
}

}  // namespace zuslid
