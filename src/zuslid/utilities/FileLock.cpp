// SPDX-License-Identifier: MIT
#include "zuslid/utilities/FileLock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>

namespace zuslid::filelock {

namespace {

// Takes, tests and releases fcntl record locks on byte ranges counted from the start of the file.
// lock repeats the single attempt of setLock until it succeeds, fails for another reason than a
// conflict, or the deadline passes. To name a holder, holderOf asks the kernel through a
// descriptor, while otherHolderAt searches /proc/locks by device and inode.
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
  // POSIX allows either errno for a conflict; lock retries on EAGAIN alone, so both must become
  // that.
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
    // Checked after the attempt, so even a deadline already past gets one try.
    if (now >= deadline) return ETIMEDOUT;
    std::this_thread::sleep_for(std::min<Clock::duration>(pause, deadline - now));
    // Pauses run 200, 400, 800 microseconds and so on to 12800, then stay at 20000, which bounds
    // how late a freed lock is noticed.
    pause = std::min(pause * 2, std::chrono::microseconds(20000));
  }
}

int tryLock(int fd, short type, off_t start, off_t length) { return setLock(fd, type, start, length); }

void unlock(int fd, off_t start, off_t length) { setLock(fd, F_UNLCK, start, length); }

pid_t holderOf(int fd, short type, off_t start, off_t length) {
  struct flock range = rangeOf(type, start, length);
  // F_GETLK overwrites range with a conflicting lock, or sets its type to F_UNLCK when there is
  // none.
  if (::fcntl(fd, F_GETLK, &range) != 0 || range.l_type == F_UNLCK) return 0;
  return range.l_pid > 0 ? range.l_pid : 0;
}

pid_t otherHolderAt(const std::string& path) {
  struct stat file {};
  if (::stat(path.c_str(), &file) != 0) return 0;
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> locks(std::fopen("/proc/locks", "re"), &std::fclose);
  if (!locks) return 0;
  // "1: POSIX  ADVISORY  WRITE 4242 08:01:1234567 0 EOF"; a waiter's line
  // has "->" after the number.
  char line[256];
  while (std::fgets(line, sizeof line, locks.get()) != nullptr) {
    char kind[16] = {};
    char mode[16] = {};
    char access[16] = {};
    long pid = 0;
    unsigned major = 0;
    unsigned minor = 0;
    unsigned long inode = 0;
    const char* fields = std::strchr(line, ':');
    // A waiter holds nothing yet, so its line must not be taken for the holder's.
    if (fields == nullptr || std::strstr(fields, "->") != nullptr) continue;
    if (std::sscanf(fields + 1, "%15s %15s %15s %ld %x:%x:%lu", kind, mode, access, &pid, &major, &minor,
                    &inode) != 7) {
      continue;
    }
    if (std::strcmp(kind, "POSIX") != 0 || pid <= 0 || pid == ::getpid()) continue;
    // The device numbers in the list are hexadecimal and the inode is decimal, as the scan above
    // reads them.
    if (major == ::major(file.st_dev) && minor == ::minor(file.st_dev) && inode == file.st_ino) {
      return static_cast<pid_t>(pid);
    }
  }
  return 0;
}

}  // namespace zuslid::filelock
