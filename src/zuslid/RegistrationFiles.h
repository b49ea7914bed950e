// SPDX-License-Identifier: MIT
#pragma once
// What a registration store read, in a few bytes: the registration
// directory's native path and a digest of each file's name and status as
// read, in listing order. A look later that gives the same digest finds
// the same files with the same contents, when every status read was
// settled (older than the file system's clock tick): the store's records
// are then what reading the directory again would give.
#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/DirectoryListing.h"

namespace zuslid {

class RegistrationFiles {
 public:
  RegistrationFiles() = default;
  explicit RegistrationFiles(std::string directory) : directory_(std::move(directory)) {}

  // Adds a file read, with the status of the version read.
  void add(std::string_view name, const struct stat& info);

  // The files of `listing` (the "*.mir" entries of `directory`) as they
  // are now; a file that cannot be looked at makes a digest no reading gives.
  static RegistrationFiles look(const std::string& directory, const std::vector<zusysq::DirectoryEntry>& listing);

  const std::string& directory() const { return directory_; }
  // Every status was settled when it was read.
  bool settled() const { return settled_; }
  // The same files with the same statuses in the same directory.
  bool sameAs(const RegistrationFiles& other) const {
    return valid_ && other.valid_ && digest_ == other.digest_ && count_ == other.count_ &&
           directory_ == other.directory_;
  }

 private:
  void mix(const void* bytes, size_t size);

  std::string directory_;
  uint64_t digest_ = 0xcbf29ce484222325;  // FNV-1a
  uint64_t count_ = 0;
  bool settled_ = true;
  bool valid_ = true;
};

}  // namespace zuslid
