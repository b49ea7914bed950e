// SPDX-License-Identifier: MIT
#include "zuslid/utilities/FileLock.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

namespace zuslid::filelock {

namespace {

struct flock rangeOf(short type, off_t start, off_t length) {
  struct flock range {};
  range.l_type = type;
  range.l_whence = SEEK_SET;
  range.l_start = start;
  range.l_len = length;
  return range;
}

int setLock(int fd, short type, off_t start, off_t length) {
  struct flock range = rangeOf(type, start, length);
  int result;
  do {
    result = ::fcntl(fd, F_SETLK, &range);
  } while (result != 0 && errno == EINTR);
  if (result == 0) return 0;
  return errno == EACCES ? EAGAIN : errno;
}

}  // namespace

int lock(int fd, short type, off_t start, off_t length, zuwait::Clock::time_point deadline) {
  // Polled rather than waited for with F_SETLKW, which only a signal
  // could cut short.
  using zuwait::Clock;
  std::chrono::microseconds pause(200);
  for (;;) {
    const int error = setLock(fd, type, start, length);
    if (error != EAGAIN) return error;
    const Clock::time_point now = Clock::now();
    if (now >= deadline) return ETIMEDOUT;
    std::this_thread::sleep_for(std::min<Clock::duration>(pause, deadline - now));
    pause = std::min(pause * 2, std::chrono::microseconds(20000));
  }
}

int tryLock(int fd, short type, off_t start, off_t length) { return setLock(fd, type, start, length); }

void unlock(int fd, off_t start, off_t length) { setLock(fd, F_UNLCK, start, length); }

pid_t holderOf(int fd, short type, off_t start, off_t length) {
  struct flock range = rangeOf(type, start, length);
  if (::fcntl(fd, F_GETLK, &range) != 0 || range.l_type == F_UNLCK) return 0;
  return range.l_pid > 0 ? range.l_pid : 0;
}

}  // namespace zuslid::filelock
