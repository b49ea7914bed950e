#include "zuslid/utilities/MutexCrossProcess.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

#include "zuslid/utilities/CacheFile.h"
#include "zuslid/utilities/FileLock.h"
#include "zuslid/utilities/SharedMemDirectory.h"

namespace zuslid {

namespace {

constexpr const char* kSource = "zuslid\\utilities\\MutexCrossProcess";
constexpr int kMarkerLine = 69;

uint32_t currentThread() { return static_cast<uint32_t>(::syscall(SYS_gettid)); }

}  // namespace

MutexCrossProcess::MutexCrossProcess(const char* name, zuerr::Status& status) {
  PlaceProblem problem;
  if (const SharedMemPlace* place = sharedMemPlace(problem)) {
    path_ = place->path + "/" + name;
    file_ = openCacheFile(*place, name, problem);
  }
  if (!file_) recordUnusableFile(kSource, kMarkerLine, problem, status);
  valid_ = !status.isError();
}

void MutexCrossProcess::lock(zuerr::Status& status) {
  if (status.isError() || !valid_) return;
  const uint32_t self = currentThread();
  if (!owned_.load() || owner_.load() != self) {
    const std::optional<zuwait::Clock::time_point> deadline = lockDeadline(kSource, __LINE__, status);
    if (!deadline) return;
    if (!section_.try_lock_until(*deadline)) {
      recordLockFailure(kSource, __LINE__, path_, ETIMEDOUT, status, LockHolder::kOtherThread);
      return;
    }
    // A record lock belongs to the process, so the in-process lock above
    // keeps the threads apart; this one keeps the processes apart.
    const int error = filelock::lock(file_.get(), F_WRLCK, 0, 0, *deadline);
    if (error != 0) {
      section_.unlock();
      recordLockFailure(kSource, __LINE__, path_, error, status);
      return;
    }
    owner_.store(self);
    owned_.store(true);
  }
  ++depth_;
}

void MutexCrossProcess::unlock() {
  if (depth_ == 0) return;
  if (depth_ != 1) {
    --depth_;
    return;
  }
  depth_ = 0;
  owned_.store(false);
  owner_.store(0);
  filelock::unlock(file_.get(), 0, 0);
  section_.unlock();
}

}  // namespace zuslid
