// SPDX-License-Identifier: MIT
#pragma once
// Where no watch can be had, what tells the resource-name view at each name
// that the registration files are still those read: the status of each
// file, of the registration directory (its entries), and of the parent of
// each directory below the root that stands for a name of another case
// ("system" for "SYSTEM": a directory of the exact name made beside it
// would stand for it instead). Any other change on the way moves or
// removes a directory, so that the path names another directory, or none.
#include <memory>
#include <string>
#include <vector>

#include "platform/DirectoryListing.h"
#include "platform/FileStatus.h"
#include "platform/YoungDirectory.h"

namespace zuvarnok {

class RegistrationStatuses {
 public:
  // `directory` is the native path of `target`, below `root`; `files` its
  // listing. False when a status cannot be had, or a file's is younger
  // than the file system's clock tick (a later change might keep its
  // times); a directory's young status stands with its entries' names.
  bool take(const std::string& root, const std::string& target, const std::string& directory,
            const std::vector<zusysq::DirectoryEntry>& files);
  // Every status is as taken.
  bool unchanged() const;

 private:
  bool look(std::string path);

  struct Looked {
    std::string path;
    zufile::FileVersion version;
    std::shared_ptr<const zusysq::YoungDirectory> young;  // while its status is young
  };
  std::vector<Looked> looked_;
};

}  // namespace zuvarnok
