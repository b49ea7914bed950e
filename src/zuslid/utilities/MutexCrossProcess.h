// SPDX-License-Identifier: MIT
#pragma once
// A named mutex shared by every process on one root: a write lock (fcntl)
// on the marker file <place>/<name> (see SharedMemDirectory.h), beneath an
// in-process lock. Recursive for the thread that holds it. The marker is
// opened for writing, so only a process that may write it can take the
// lock. One deadline covers both waits (see platform/WaitLimit.h): a call
// waits for the threads of its process and then for other processes at
// most $ZUVARNOK_LOCK_WAIT_MS in all, however many threads queue up.
// A lock taken on a marker that is no longer the file at its path (a
// cleaner removed it, someone replaced it) keeps nobody out: the holder
// then takes the lock on the file now there, made again if need be, and
// says so in the trace. The marker is touched whenever a process joins.
// Threads: lock and unlock may run at once on any threads; unlock on the
// thread that locked.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "platform/SafeFile.h"
#include "platform/TimedMutex.h"
#include "platform/WaitLimit.h"
#include "zuerr/Status.h"
#include "zuslid/utilities/CacheFile.h"
#include "zuslid/utilities/SharedMemDirectory.h"

namespace zuslid {

class MutexCrossProcess {
 public:
  // -52006 when the marker file cannot be opened or trusted, or there is
  // no place for it; the items name the path and the errno. The marker is
  // in `places` (the process's when not given).
  MutexCrossProcess(const char* name, zuerr::Status& status);
  MutexCrossProcess(const char* name, SharedMemPlaces& places, zuerr::Status& status);
  MutexCrossProcess(const MutexCrossProcess&) = delete;
  MutexCrossProcess& operator=(const MutexCrossProcess&) = delete;
  // The marker file stays on disk.
  ~MutexCrossProcess() = default;

  // Does nothing when the status holds an error. -52008 naming the marker
  // when the lock is not obtained within the wait limit; -52005 when
  // $ZUVARNOK_LOCK_WAIT_MS is no valid limit.
  void lock(zuerr::Status& status);
  // Once per successful lock.
  void unlock();

 private:
  // Under the lock: false with the status set when no marker at the path
  // could be locked.
  bool lockTheMarkerAtItsPath(zuwait::Clock::time_point deadline, zuerr::Status& status);

  SharedMemPlaces& places_;
  std::string name_;
  std::string firstPath_;  // for reports of threads that do not hold the lock
  std::string path_;       // after construction touched by the holder only
  zufile::Descriptor file_;
  FileIdentity held_;      // of file_
  zuwait::TimedMutex section_;
  bool valid_ = false;
  std::atomic<uint32_t> owner_{0};
  std::atomic<bool> owned_{false};
  uint32_t depth_ = 0;  // touched by the holder only
};

}  // namespace zuslid
