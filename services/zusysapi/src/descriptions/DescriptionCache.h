// SPDX-License-Identifier: MIT
// The descriptions of the files read last, so that an unchanged file is not
// read and parsed again at every call (an open asks for the experts and
// then for the devices, and each reads the whole directory). Kept compact,
// as it stays for the life of the process: per file the status fields that
// tell its versions apart and its description encoded
// (DescriptionEncoding.h), all of them in one block.
// Threads: contents and keep may run at once on any threads (one mutex); a
// Reading belongs to the one thread that fills it, and Contents are never
// changed once kept.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/FileStatus.h"

namespace zusys {

class DescriptionCache {
  struct Entry {
    zufile::FileVersion version;
    uint32_t offset;  // of its bytes in the block
    uint32_t length;
  };

public:
  class Contents {
  public:
    // The bytes kept for the file when it had exactly this status (device,
    // inode, size, mode, modification and change times), or nullopt.
    std::optional<std::string_view> find(const struct stat& info) const;
    // Whether bytes are kept for a file of this inode number (on any
    // device): a file of another is read without looking at it first.
    bool knows(ino_t inode) const;

  private:
    friend class DescriptionCache;
    std::vector<Entry> entries_;  // by inode and device
    std::string bytes_;
  };
  // What the last reading kept.
  std::shared_ptr<const Contents> contents() const;

  // What one reading of the directory found: the cache keeps only these
  // files from now on. A file changed in the last two seconds is not kept,
  // since a change within the same tick of the file system's clock would
  // leave its times as they are.
  class Reading {
  public:
    void add(const struct stat& info, std::string_view bytes);

  private:
    friend class DescriptionCache;
    std::vector<Entry> entries_;
    std::string bytes_;
  };
  void keep(Reading reading);

private:
  mutable std::mutex mutex_;
  std::shared_ptr<const Contents> contents_;
};

}  // namespace zusys
