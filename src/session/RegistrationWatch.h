// SPDX-License-Identifier: MIT
#pragma once
// Hears with inotify every change of what a kept resource-name view was
// made from: the registration directory's entries and files, the entries
// of each directory from the root down to it (they decide, without regard
// to case, what a path below the root names), and the moving or removal of
// any directory above the root. Whether anything was heard costs one poll,
// and no look at a file. Where that cannot be had (no inotify instance or
// watch left, a symbolic link on the way, whose target no watch of its
// name follows), there is no watch, and the view looks at the files'
// statuses each time instead.
// Threads: heard() on any threads at once; releaseInChild only in a forked
// child, before anything else.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/DirectoryListing.h"

namespace zuvarnok {

class RegistrationWatch {
 public:
  // Watches the directories from "/" down to `directory` (which lies below
  // `root`, or is it); null when one cannot be watched. Before the files
  // are listed, so that a file added meanwhile is heard.
  static std::unique_ptr<RegistrationWatch> watchFolders(const std::string& root, const std::string& directory);
  // Then each file listed there (also changed by a link of another
  // directory); false when one cannot be watched.
  bool watchFiles(const std::string& directory, const std::vector<zusysq::DirectoryEntry>& files);

  ~RegistrationWatch();
  RegistrationWatch(const RegistrationWatch&) = delete;
  RegistrationWatch& operator=(const RegistrationWatch&) = delete;

  // Anything changed since the watches were made (an overflow of the
  // queue included), or the watch is gone.
  bool heard() const;
  // The descriptor is shared with the parent, whose events a read here
  // would take: the child closes its copy. Async-signal-safe.
  void releaseInChild();

 private:
  explicit RegistrationWatch(int descriptor) : descriptor_(descriptor) {}
  bool add(const std::string& path, uint32_t mask);

  std::atomic<int> descriptor_;
};

}  // namespace zuvarnok
