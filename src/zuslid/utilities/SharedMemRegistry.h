// SPDX-License-Identifier: MIT
#pragma once
// The process's named blocks. Each block lives in the file <place>/<name>
// (see SharedMemDirectory.h) and is never mapped into memory: a file that
// another process truncates, or that a full file system cannot back, must
// never turn into a memory access that kills the process. The registry
// keeps one copy of each block per process, counts the opens, and moves
// the copy from and to the file (pread, pwrite) when asked, under the
// caller's lock. A block nobody holds any more starts again as zeros, as a
// named mapping would.
//
// Locks on the block file (fcntl record locks): every process that holds
// the block keeps a read lock on byte 1; byte 0 is locked for writing while
// a process joins or remakes the block, so that the test "nobody holds it"
// and the remaking are one step.
#include <sys/stat.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/BasicString.h"
#include "platform/SafeFile.h"
#include "zuerr/Status.h"
#include "zuslid/utilities/CacheFile.h"
#include "zuslid/utilities/SharedMemDirectory.h"

namespace zuslid {

struct SharedMemSegment {
  zuhtl::BasicString name;
  std::unique_ptr<unsigned char[]> data;  // this process's copy
  uint32_t size = 0;
  uint32_t references = 0;
  zufile::Descriptor file;  // holds the read lock on byte 1 while the segment lives
  FileIdentity held;        // of file
  // The copy was read from a block its user's check believed (and has been
  // changed by that user since): it may put the block right.
  bool believed = false;
  std::string path;
};

// The process has one, the runtime's (runtime/Runtime.h).
// Threads: every call may run at once on any threads (one mutex);
// holdAgainInChild only in a forked child, before anything else.
class SharedMemRegistry {
 public:
  // Its files are in those places.
  explicit SharedMemRegistry(SharedMemPlaces& places) : places_(places) {}
  SharedMemRegistry(const SharedMemRegistry&) = delete;
  SharedMemRegistry& operator=(const SharedMemRegistry&) = delete;
  // Frees every copy and closes every file: its holders are gone first
  // (the runtime tears down its users before it).
  ~SharedMemRegistry() = default;

  static SharedMemRegistry& instance();

  // True when the block was made (all zeros); *data is null on failure.
  bool createOrOpen(const char* name, uint32_t size, void** data, zuerr::Status& status);
  void release(void* data);

  // The copy at `data` from its file, whole; -52008 "Mismatched size"
  // when the file no longer has the block's size.
  void load(void* data, zuerr::Status& status);
  // See sharedMem::loadChecked.
  std::string loadChecked(void* data, std::string (*check)(const unsigned char*, const unsigned char*),
                          zuerr::Status& status);
  // Bytes [offset, offset + length) of the copy at `data` into its file.
  void store(void* data, uint32_t offset, uint32_t length, zuerr::Status& status);
  // The file of the block at `data`, or "" for an unknown block.
  std::string path(void* data);

  // In a forked child, which inherits no record lock: holds every block
  // again, so that no other process remakes one the child still uses.
  // Only async-signal-safe calls.
  void holdAgainInChild();

  const zuerr::Status& constructionStatus() const { return status_; }

 private:
  SharedMemSegment* find(const char* name);
  SharedMemSegment* segmentAt(void* data);
  std::unique_ptr<SharedMemSegment> map(const char* name, uint32_t size, bool& created, zuerr::Status& status);
  // The segment's file again from its path, joined; false with the status
  // set when that fails (the segment keeps its old file).
  bool rejoin(SharedMemSegment& segment, bool& created, zuerr::Status& status);
  // The file's contents into `bytes` (segment->size of them); false when
  // the file is not of that size.
  // `looked`: the file's status just taken, else it is looked at.
  bool read(const SharedMemSegment& segment, unsigned char* bytes, zuerr::Status& status,
            const struct stat* looked = nullptr);
  // The whole copy into the file, at the block's size.
  void restore(const SharedMemSegment& segment, zuerr::Status& status);

  SharedMemPlaces& places_;
  zuerr::Status status_;
  std::mutex section_;
  std::vector<std::unique_ptr<SharedMemSegment>> segments_;
};

}  // namespace zuslid
