// SPDX-License-Identifier: MIT
#include "platform/SafeFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>

namespace zufile {

std::string Problem::describe() const {
  if (notRegular) return "not a regular file";
  if (tooLarge) return "larger than " + std::to_string(kConfigurationFileLimit >> 20) + " MiB";
  if (changing) {
    return "changed while it was read, " + std::to_string(kStableReadAttempts) +
           " times; write a new file and rename it over the old one";
  }
  return std::strerror(error);
}

Descriptor& Descriptor::operator=(Descriptor&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.release();
  }
  return *this;
}

Descriptor::~Descriptor() {
  if (fd_ >= 0) ::close(fd_);
}

int Descriptor::release() {
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

int openRetrying(const char* path, int flags, mode_t mode) {
  int fd;
  do {
    fd = ::open(path, flags, mode);
  } while (fd < 0 && errno == EINTR);  // a signal is no reason to give up
  return fd;
}

int openAtRetrying(int directory, const char* path, int flags, mode_t mode) {
  int fd;
  do {
    fd = ::openat(directory, path, flags, mode);
  } while (fd < 0 && errno == EINTR);  // a signal is no reason to give up
  return fd;
}

Descriptor openRegularForReading(const char* path, Problem& problem, struct stat* info) {
  return openRegularForReading(FileAt{AT_FDCWD, path}, problem, info);
}

namespace {

constexpr int kReadFlags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;

}  // namespace

Descriptor openRegularForReading(const FileAt& where, Problem& problem, struct stat* info) {
  problem = {};
  Descriptor file(openAtRetrying(where.directory, where.name, kReadFlags));
  if (!file) {
    problem.error = errno;
    return {};
  }
  struct stat own {};
  struct stat& status = info != nullptr ? *info : own;
  if (::fstat(file.get(), &status) != 0) {
    problem.error = errno;
    return {};
  }
  if (!S_ISREG(status.st_mode)) {
    problem.error = EINVAL;
    problem.notRegular = true;
    return {};
  }
  return file;
}

bool readBounded(int fd, size_t limit, std::string& out, Problem& problem) {
  problem = {};
  const size_t start = out.size();
  char buffer[16384];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got == 0) return true;
    if (got < 0) {
      if (errno == EINTR) continue;
      problem.error = errno;
      out.resize(start);
      return false;
    }
    if (out.size() - start + static_cast<size_t>(got) > limit) {
      problem.error = EFBIG;
      problem.tooLarge = true;
      out.resize(start);
      return false;
    }
    out.append(buffer, static_cast<size_t>(got));
  }
}

namespace {

// How long a file must have been left alone before a read of it counts as
// one version: longer than a writer takes between two writes, and than
// the tick by which file times may lag the clock.
constexpr int64_t kQuietNanoseconds = 10 * 1000000;

// What a write changes. Not the change time: an unlink (a new file renamed
// over this one while it is read) changes that, and leaves the content whole.
bool sameVersion(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
         a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

// The file's bytes, of which its status said there are `expected`: each read
// asks for one more, so a file as long as that ends at the first read that
// brings them all. What was read of a file that grew or shrank meanwhile is
// kept as it is: its status after the read tells that it changed. A size
// of 0 tells nothing (the kernel's own files have it): read to the end.
bool readExpected(int fd, size_t expected, size_t limit, std::string& out, Problem& problem) {
  if (expected == 0) return readBounded(fd, limit, out, problem);
  const size_t start = out.size();
  out.resize(start + expected + 1);
  size_t done = 0;
  while (done < expected) {
    const ssize_t got = ::read(fd, out.data() + start + done, expected + 1 - done);
    if (got < 0) {
      if (errno == EINTR) continue;
      problem.error = errno;
      out.resize(start);
      return false;
    }
    if (got == 0) break;
    done += static_cast<size_t>(got);
  }
  out.resize(start + done);
  return true;
}

int64_t nanosecondsSince(const struct timespec& then) {
  struct timespec now {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return (static_cast<int64_t>(now.tv_sec) - then.tv_sec) * 1000000000 + (now.tv_nsec - then.tv_nsec);
}

void refuseAsNotRegular(Problem& problem) {
  problem = {};
  problem.error = EINVAL;
  problem.notRegular = true;
}

// The file opened, with its status before the read: the status it was
// listed with, or its own.
Descriptor openForRead(const FileAt& where, bool listed, Problem& problem, struct stat& before) {
  if (!listed) return openRegularForReading(where, problem, &before);
  problem = {};
  Descriptor file(openAtRetrying(where.directory, where.name, kReadFlags));
  if (!file) {
    problem.error = errno;
    return {};
  }
  before = *where.listed;
  return file;
}

// One read of the whole file; `stable` tells whether the file was the same
// version after the read as before it. With the status it was listed with,
// what was opened is known to be that regular file only after the read: a
// file put in its place meanwhile is told apart then, and what was read of
// anything but a regular file is refused as the look before the read would
// have refused it.
bool readOnce(const FileAt& where, bool listed, size_t limit, std::string& out, Problem& problem,
              struct stat& before, bool& stable) {
  stable = false;
  const Descriptor file = openForRead(where, listed, problem, before);
  if (!file) return false;
  if (static_cast<uint64_t>(before.st_size) > limit) {
    problem.error = EFBIG;
    problem.tooLarge = true;
    return false;
  }
  struct stat after {};
  const size_t readFrom = out.size();
  if (!readExpected(file.get(), static_cast<size_t>(before.st_size), limit, out, problem)) {
    if (listed && ::fstat(file.get(), &after) == 0 && !S_ISREG(after.st_mode)) refuseAsNotRegular(problem);
    return false;
  }
  if (::fstat(file.get(), &after) != 0) {
    problem.error = errno;
    return false;
  }
  if (listed && !S_ISREG(after.st_mode)) {
    refuseAsNotRegular(problem);
    return false;
  }
  const int64_t age = nanosecondsSince(after.st_mtim);
  const bool recent = age >= 0 && age < kQuietNanoseconds;
  // File times move by the clock's tick, so a file truncated and written
  // again within one tick shows the same status after the read as before
  // it: a file written a moment ago of which other than its size was read
  // is another version. (Only then: the kernel's attribute files say a
  // size their text does not have.)
  const size_t got = out.size() - readFrom;
  const bool shortRead = before.st_size != 0 && got != static_cast<size_t>(before.st_size);
  stable = sameVersion(before, after) && !(recent && shortRead);
  // A writer between two of its writes leaves the status as it is for the
  // moment: a file written a moment ago is looked at again once the moment
  // has passed.
  if (stable && recent) {
    const struct timespec pause {0, static_cast<long>(kQuietNanoseconds - age)};
    ::nanosleep(&pause, nullptr);
    if (::fstat(file.get(), &after) != 0) {
      problem.error = errno;
      return false;
    }
    stable = sameVersion(before, after);
  }
  return true;
}

// The one read of a file listed as regular and not looked at: a file of
// up to this many bytes takes one read.
constexpr size_t kUnlookedReadBytes = 16384;

enum class Unlooked { kWhole, kUnsure, kFailed };

bool quietBefore(const struct timespec& changed, const struct timespec& opened) {
  const int64_t gap = (static_cast<int64_t>(opened.tv_sec) - changed.tv_sec) * 1000000000 +
                      (opened.tv_nsec - changed.tv_nsec);
  return gap > kQuietNanoseconds;
}

// kWhole: out holds the file's bytes, after its status, as one version.
// kUnsure: out is as it was, and the file is to be read with a look first.
Unlooked readUnlooked(const FileAt& where, size_t limit, std::string& out, Problem& problem, struct stat& after) {
  problem = {};
  struct timespec opened {};
  if (::clock_gettime(CLOCK_REALTIME, &opened) != 0) return Unlooked::kUnsure;
  const Descriptor file(openAtRetrying(where.directory, where.name, kReadFlags));
  if (!file) {
    problem.error = errno;
    return Unlooked::kFailed;
  }
  char buffer[kUnlookedReadBytes];
  ssize_t got;
  do {
    got = ::read(file.get(), buffer, sizeof buffer);
  } while (got < 0 && errno == EINTR);
  if (got < 0) {
    problem.error = errno;
    // What was opened is known only now: anything but a regular file is
    // refused as the look before the read would have refused it.
    if (::fstat(file.get(), &after) == 0 && !S_ISREG(after.st_mode)) refuseAsNotRegular(problem);
    return Unlooked::kFailed;
  }
  if (::fstat(file.get(), &after) != 0) {
    problem.error = errno;
    return Unlooked::kFailed;
  }
  if (!S_ISREG(after.st_mode)) {
    refuseAsNotRegular(problem);
    return Unlooked::kFailed;
  }
  if (static_cast<uint64_t>(after.st_size) > limit) {
    problem.error = EFBIG;
    problem.tooLarge = true;
    return Unlooked::kFailed;
  }
  if (got != after.st_size || !quietBefore(after.st_ctim, opened)) return Unlooked::kUnsure;
  out.append(buffer, static_cast<size_t>(got));
  return Unlooked::kWhole;
}

}  // namespace

bool readRegularFile(const char* path, size_t limit, std::string& out, Problem& problem,
                     struct stat* info) {
  return readRegularFile(FileAt{AT_FDCWD, path}, limit, out, problem, info);
}

bool readRegularFile(const FileAt& file, size_t limit, std::string& out, Problem& problem,
                     struct stat* info) {
  struct stat own {};
  struct stat& status = info != nullptr ? *info : own;
  if (file.listedRegular && file.listed == nullptr) {
    switch (readUnlooked(file, limit, out, problem, status)) {
      case Unlooked::kWhole: return true;
      case Unlooked::kFailed: return false;
      case Unlooked::kUnsure: break;
    }
  }
  const size_t start = out.size();
  for (int attempt = 1; attempt <= kStableReadAttempts; ++attempt) {
    bool stable = false;
    // Only the first read has a status of the file from before it.
    const bool listed = attempt == 1 && file.listed != nullptr && S_ISREG(file.listed->st_mode);
    if (!readOnce(file, listed, limit, out, problem, status, stable)) {
      out.resize(start);
      return false;
    }
    if (stable) return true;
    out.resize(start);
    // Give the writer a moment to finish before the next look.
    const struct timespec pause {0, 1000000L * attempt};
    ::nanosleep(&pause, nullptr);
  }
  problem = {};
  problem.error = EAGAIN;
  problem.changing = true;
  return false;
}

}  // namespace zufile
