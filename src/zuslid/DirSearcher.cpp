// SPDX-License-Identifier: MIT
#include "zuslid/DirSearcher.h"

#include <fcntl.h>

#include <cerrno>
#include <new>

#include "platform/DirectoryListing.h"
#include "platform/StandardPaths.h"
#include "zuerr/Codes.h"
#include "zuerr/Failure.h"

namespace zuslid {

void DirSearcher::search(const std::string& directory, const char* pattern,
                         std::vector<std::string>& names, zuerr::Status& status) {
  if (status.isError()) return;
  names.clear();
  std::vector<zusysq::DirectoryEntry> entries;
  zufile::Descriptor folder;
  searchNative(zusysq::nativePath(directory), pattern, entries, folder, status);
  for (zusysq::DirectoryEntry& entry : entries) names.push_back(std::move(entry.name));
}

void DirSearcher::searchNative(const std::string& nativeDirectory, const char* pattern,
                               std::vector<zusysq::DirectoryEntry>& entries, zufile::Descriptor& folder,
                               zuerr::Status& status) {
  if (status.isError()) return;
  entries.clear();
  int error = 0;
  folder = zufile::Descriptor(zufile::openRetrying(nativeDirectory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder) {
    // A missing directory holds no files; one that is there but does not
    // open is no empty one.
    if (errno == ENOMEM) throw std::bad_alloc();
    if (!zufile::meansAbsent(errno)) error = errno;
  } else {
    entries = zusysq::listOpenDirectory(folder.get(), pattern, &error);
  }
  if (error != 0) {
    entries.clear();
    // No registration file can be found in a directory that cannot be read.
    zuerr::Failure(zuerr::codes::kNoRegistrationFiles, "-250275", {__FILE__, 81})
        .usage("kUsageTypeBadValue", nativeDirectory)
        .errnoError(error)
        .recordInto(status);
  }
}

}  // namespace zuslid
