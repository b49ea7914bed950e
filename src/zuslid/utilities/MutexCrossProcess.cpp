#include "zuslid/utilities/MutexCrossProcess.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "zuerr/Codes.h"
#include "zuerr/Failure.h"
#include "zuslid/utilities/SharedMemDirectory.h"

namespace zuslid {

namespace {

constexpr const char* kSource = "zuslid\\utilities\\MutexCrossProcess";

uint32_t currentThread() { return static_cast<uint32_t>(::syscall(SYS_gettid)); }

void recordOsFault(int error, zuerr::Status& status, int line) {
  zuerr::Failure(zuerr::codes::kOsFault, "zuapalerr_osFault", {kSource, line})
      .signedUsage("kSidlUsageTypeErrno", error)
      .recordInto(status);
}

}  // namespace

MutexCrossProcess::MutexCrossProcess(const char* name, zuerr::Status& status)
    : path_(sharedMemPath(name)), opener_(::getpid()) {
  file_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (file_ < 0) {
    const int error = errno;
    zuerr::Failure(zuerr::codes::kResourceNotFound, "zuapalerr_resourceNotFound", {kSource, 69})
        .elaboration("kSidlInvalidFileHandle")
        .usage("kUsageTypeFilePath", path_)
        .signedUsage("kSidlUsageTypeErrno", error)
        .recordInto(status);
  }
  valid_ = !status.isError();
}

bool MutexCrossProcess::reopenAfterFork(zuerr::Status& status) {
  if (opener_ == ::getpid() || file_ < 0) return true;
  const int file = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (file < 0) {
    recordOsFault(errno, status, __LINE__);
    return false;
  }
  ::close(file_);
  file_ = file;
  opener_ = ::getpid();
  return true;
}

MutexCrossProcess::~MutexCrossProcess() {
  if (file_ >= 0) ::close(file_);
}

void MutexCrossProcess::lock(zuerr::Status& status) {
  if (status.isError()) return;
  const uint32_t self = currentThread();
  if (!owned_.load() || owner_.load() != self) {
    section_.lock();
    if (!reopenAfterFork(status)) {
      section_.unlock();
      return;
    }
    int result;
    do {
      result = ::flock(file_, LOCK_EX);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
      const int error = errno;
      section_.unlock();
      recordOsFault(error, status, __LINE__);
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
  ::flock(file_, LOCK_UN);
  section_.unlock();
}

}  // namespace zuslid
