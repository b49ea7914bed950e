// SPDX-License-Identifier: MIT
#include "zuslid/utilities/MutexCrossProcess.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "platform/dsc/Trace.h"
#include "zuslid/utilities/CacheFile.h"
#include "zuslid/utilities/FileLock.h"
#include "zuslid/utilities/SharedMemDirectory.h"

namespace zuslid {

namespace {

// Keeps threads apart with section_ and processes apart with a write lock on the marker file,
// taken in that order under one deadline and released in reverse. After both are held,
// lockTheMarkerAtItsPath confirms that the marker is still the file at its path, or moves the lock
// to the one now there. Only then does lock record the owner. Nested calls by the owner just
// change depth_, and the outermost unlock releases both.
constexpr const char* kSource = "zuslid\\utilities\\MutexCrossProcess";
constexpr uint32_t kTraceLevel = 0x4000;

// A number for each thread of the process, from 1, taken at its first lock
// (the kernel's thread id would cost a call at every lock).
uint32_t currentThread() {
  static std::atomic<uint32_t> threads{0};
  // Counting from 1 leaves 0 for owner_ when nobody holds the lock.
  thread_local const uint32_t self = threads.fetch_add(1, std::memory_order_relaxed) + 1;
  return self;
}

}  // namespace

MutexCrossProcess::MutexCrossProcess(const char* name, zuerr::Status& status)
    : MutexCrossProcess(name, SharedMemPlaces::process(), status) {}

MutexCrossProcess::MutexCrossProcess(const char* name, SharedMemPlaces& places, zuerr::Status& status)
    : places_(places), name_(name) {
  PlaceProblem problem;
  if (const SharedMemPlace* place = places_.find(problem, false)) {
    path_ = place->path + "/" + name;
    firstPath_ = path_;
    file_ = openCacheFile(*place, name, problem, &held_);
  }
  if (!file_) recordUnusableFile(kSource, 69, problem, status);
  if (file_) touch(file_.get());
  // An error already in the status on entry also leaves the object invalid, and later lock calls
  // then do nothing.
  valid_ = !status.isError();
}

bool MutexCrossProcess::lockTheMarkerAtItsPath(zuwait::Clock::time_point deadline, zuerr::Status& status) {
  // A few rounds: each follows one replacement made while it waited.
  for (int round = 0; round < 4; ++round) {
    if (const int error = checkStillAtPath(file_.get(), held_, path_); error != ESTALE) {
      if (error == 0) return true;
      recordFileFault(kSource, 43, path_, error, status);
      return false;
    }
    PlaceProblem problem;
    // Renewing matters when the directory itself was replaced: the place found earlier would still
    // lead to the old one.
    const SharedMemPlace* place = places_.find(problem, true);
    zufile::Descriptor marker;
    FileIdentity identity;
    if (place != nullptr) marker = openCacheFile(*place, name_.c_str(), problem, &identity);
    if (!marker) {
      recordUnusableFile(kSource, 51, problem, status);
      return false;
    }
    const std::string path = place->path + "/" + name_;
    if (const int error = filelock::lock(marker.get(), F_WRLCK, 0, 0, deadline); error != 0) {
      recordLockFailure(kSource, 56, path, error, status, LockHolder::kOtherProcess,
                        filelock::holderOf(marker.get(), F_WRLCK, 0, 0));
      return false;
    }
    touch(marker.get());
    zu::dsc::trace(kTraceLevel, {kSource, 60},
                   "lock file %s was removed or replaced while this process held it; locked the one now there",
                   path.c_str());
    // The old marker is let go only once the new one is locked. The next round checks the new one
    // too, as it may have been replaced during the wait.
    filelock::unlock(file_.get(), 0, 0);
    file_ = std::move(marker);
    held_ = identity;
    path_ = path;
  }
  recordLockFailure(kSource, 67, path_, ESTALE, status);
  return false;
}

void MutexCrossProcess::lock(zuerr::Status& status) {
  if (status.isError() || !valid_) return;
  const uint32_t self = currentThread();
  // Only the holding thread can find its own number here, so a nested call skips both waits and
  // goes straight to depth_.
  if (!owned_.load() || owner_.load() != self) {
    const std::optional<zuwait::Clock::time_point> deadline = lockDeadline(kSource, 75, status);
    if (!deadline) return;
    if (!section_.try_lock_until(*deadline)) {
      recordLockFailure(kSource, 78, firstPath_, ETIMEDOUT, status, LockHolder::kOtherThread);
      return;
    }
    // A record lock belongs to the process, so the in-process lock above
    // keeps the threads apart; this one keeps the processes apart.
    const int error = filelock::lock(file_.get(), F_WRLCK, 0, 0, *deadline);
    if (error != 0) {
      // Asked before section_ is released, because the next thread to hold it may replace file_;
      // path_ is copied below for the same reason.
      const pid_t holder = error == ETIMEDOUT ? filelock::holderOf(file_.get(), F_WRLCK, 0, 0) : 0;
      const std::string path = path_;
      section_.unlock();
      recordLockFailure(kSource, 86, path, error, status, LockHolder::kOtherProcess, holder);
      return;
    }
    if (!lockTheMarkerAtItsPath(*deadline, status)) {
      // file_ may by now be a newer marker than the one first locked; whichever it is, its lock is
      // held.
      filelock::unlock(file_.get(), 0, 0);
      section_.unlock();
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
  // Cleared while section_ is still held; later, these stores could wipe out the next holder's
  // entry.
  owned_.store(false);
  owner_.store(0);
  // Must come before section_ is released: record locks belong to the process, so a later unlock
  // would drop the one another thread had just taken.
  filelock::unlock(file_.get(), 0, 0);
  section_.unlock();
}

}  // namespace zuslid
