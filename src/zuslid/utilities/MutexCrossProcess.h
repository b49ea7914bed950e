#pragma once
// A named mutex shared by every process on one root: a file lock on the
// marker file C:\ZU-RT\Shared Memory\slid\<name>, beneath an in-process
// lock. Recursive for the thread that holds it.
#include <atomic>
#include <cstdint>
#include <mutex>

#include "zuerr/Status.h"

namespace zuslid {

class MutexCrossProcess {
 public:
  // -52006 when the marker file cannot be opened.
  MutexCrossProcess(const char* name, zuerr::Status& status);
  MutexCrossProcess(const MutexCrossProcess&) = delete;
  MutexCrossProcess& operator=(const MutexCrossProcess&) = delete;
  // The marker file stays on disk.
  ~MutexCrossProcess();

  // Does nothing when the status holds an error.
  void lock(zuerr::Status& status);
  // Once per successful lock.
  void unlock();

 private:
  int file_ = -1;
  std::mutex section_;
  bool valid_ = false;
  std::atomic<uint32_t> owner_{0};
  std::atomic<bool> owned_{false};
  uint32_t depth_ = 0;  // touched by the holder only
};

}  // namespace zuslid
