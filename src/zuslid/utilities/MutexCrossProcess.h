#pragma once
// A named mutex shared by every process on one root: a file lock on the
// marker file C:\ZU-RT\Shared Memory\slid\<name>, beneath an in-process
// lock. Recursive for the thread that holds it.
#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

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
  // A forked child shares the parent's open file and with it the lock;
  // it opens the marker file anew on its first lock.
  bool reopenAfterFork(zuerr::Status& status);

  std::string path_;
  pid_t opener_ = 0;
  int file_ = -1;
  std::mutex section_;
  bool valid_ = false;
  std::atomic<uint32_t> owner_{0};
  std::atomic<bool> owned_{false};
  uint32_t depth_ = 0;  // touched by the holder only
};

}  // namespace zuslid
