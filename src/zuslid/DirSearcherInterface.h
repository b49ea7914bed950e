// SPDX-License-Identifier: MIT
#pragma once
#include <string>
#include <vector>

#include "platform/DirectoryListing.h"
#include "platform/SafeFile.h"
#include "zuerr/Status.h"

namespace zuslid {

// Lists the entries of a directory that match a pattern.
class DirSearcherInterface {
 public:
  virtual ~DirSearcherInterface() = default;
  // directory: a target path ending in a separator; names receives the
  // plain entry names, cleared first. Nothing happens on an earlier error.
  virtual void search(const std::string& directory, const char* pattern,
                      std::vector<std::string>& names, zuerr::Status& status) = 0;
  // The same for the native path such a directory maps to (with its
  // separator), for a caller that needs that path too: below the root a
  // component not in its exact case costs a listing of its parent. Each
  // entry with its kind as the listing gave it; the directory is left open
  // in folder, for reading the files listed (not open when it did not open).
  virtual void searchNative(const std::string& nativeDirectory, const char* pattern,
                            std::vector<zusysq::DirectoryEntry>& entries, zufile::Descriptor& folder,
                            zuerr::Status& status) = 0;
};

}  // namespace zuslid
