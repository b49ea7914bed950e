// SPDX-License-Identifier: MIT
#pragma once
// The registration files' search: a listing of the registration directory
// (platform/DirectoryListing.h) by target path, its failure reported as
// "no registration files".
#include <string>
#include <vector>

#include "zuslid/DirSearcherInterface.h"

namespace zuslid {

class DirSearcher : public DirSearcherInterface {
 public:
  void search(const std::string& directory, const char* pattern, std::vector<std::string>& names,
              zuerr::Status& status) override;
  void searchNative(const std::string& nativeDirectory, const char* pattern,
                    std::vector<zusysq::DirectoryEntry>& entries, zufile::Descriptor& folder,
                    zuerr::Status& status) override;
};

}  // namespace zuslid
