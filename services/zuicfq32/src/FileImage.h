// SPDX-License-Identifier: MIT
// A file's content together with what identifies that version of it.
#pragma once

#include <cstdint>
#include <string>

namespace zuicfq {

// Equal identities mean the file did not change in between: a rewrite changes
// the inode, size or modification time, and an in-place rewrite within one
// clock tick still changes the content hash.
struct FileIdentity {
  bool exists = false;
  int error = 0;  // errno of a file that exists but cannot be read
  uint64_t device = 0;
  uint64_t inode = 0;
  int64_t size = 0;
  int64_t modifiedSeconds = 0;
  int64_t modifiedNanoseconds = 0;
  uint64_t contentHash = 0;

  bool operator==(const FileIdentity&) const = default;
};

struct FileImage {
  FileIdentity identity;
  std::string content;
  std::string problem;  // why a file that exists could not be read
  // It could not be opened or read for the errno in identity.error (not
  // for what it is: not regular, too large, changing while read).
  bool placeFault = false;
};

// Reads at most 16 MiB of a regular file, as one version of it (a file that
// keeps changing while read is given up); anything else (a FIFO, a device)
// is refused without waiting on it. Only a missing file is one that does
// not exist: a file where a directory should be (ENOTDIR) is there and
// cannot be read.
FileImage readFileImage(const std::string& path);

}  // namespace zuicfq
