// SPDX-License-Identifier: MIT
#pragma once
// A directory whose status is younger than one tick of the file system's
// clock (zufile::settled) cannot stand for its entries: a change within
// that tick may keep its times. Its entries' names can, so what is kept on
// the strength of a directory's entries keeps them too, and compares them
// at each look until the status has settled unchanged; from then on a
// change shows in the status.
#include <sys/stat.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zusysq {

class YoungDirectory {
 public:
  // The names of the directory `path`, listed now; `status` is its status,
  // taken before. Null when it cannot be listed.
  static std::unique_ptr<YoungDirectory> list(const std::string& path, const struct stat& status);

  // Whether `path` has the names listed; the caller has found its status
  // unchanged. Safe on any threads at once.
  bool sameNames(const std::string& path) const;

 private:
  std::vector<std::string> names_;  // sorted
  int64_t modified_ = 0;            // of the status listed with, in nanoseconds
  int64_t changed_ = 0;
  mutable std::atomic<bool> settled_{false};  // once seen settled with the same names
};

}  // namespace zusysq
