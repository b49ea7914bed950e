// SPDX-License-Identifier: MIT
// The parsed descriptions of the files read last, so that an unchanged
// file is not read and parsed again at every call (an open asks for the
// experts and then for the devices, and each reads the whole directory).
// Threads: find and keep may run at once on any threads (one mutex); a
// Reading belongs to the one thread that fills it.
#pragma once

#include <sys/stat.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "DeviceDescription.h"

namespace zusys {

class DescriptionCache {
public:
  // The description read from the file when it had exactly this status
  // (device, inode, size, mode, modification and change times), or null.
  std::shared_ptr<const DeviceDescription> find(const std::string& path, const struct stat& info) const;

  // What one reading of the directory found: the cache keeps only these
  // files from now on. A file changed in the last two seconds is not kept,
  // since a change within the same tick of the file system's clock would
  // leave its times as they are.
  class Reading {
  public:
    void add(const std::string& path, const struct stat& info, std::shared_ptr<const DeviceDescription> device);

  private:
    friend class DescriptionCache;
    struct Entry {
      struct stat info;
      std::shared_ptr<const DeviceDescription> device;
    };
    std::map<std::string, Entry> entries_;
  };
  void keep(Reading reading);

private:
  mutable std::mutex mutex_;
  std::map<std::string, Reading::Entry> entries_;
};

}  // namespace zusys
