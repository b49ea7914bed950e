#include "platform/SafeFile.h"

#include "platform/FileStatus.h"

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
  problem = {};
  Descriptor file(openRetrying(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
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
  const int flags = ::fcntl(file.get(), F_GETFL);
  if (flags < 0 || ::fcntl(file.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
    problem.error = errno;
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

// One read of the whole file; `stable` tells whether the file was the same
// version after the read as before it, at the descriptor and at the path.
bool readOnce(const char* path, size_t limit, std::string& out, Problem& problem, struct stat& before,
              bool& stable) {
  stable = false;
  const Descriptor file = openRegularForReading(path, problem, &before);
  if (!file) return false;
  if (static_cast<uint64_t>(before.st_size) > limit) {
    problem.error = EFBIG;
    problem.tooLarge = true;
    return false;
  }
  if (!readBounded(file.get(), limit, out, problem)) return false;
  struct stat after {};
  if (::fstat(file.get(), &after) != 0) {
    problem.error = errno;
    return false;
  }
  struct stat atPath {};
  if (::stat(path, &atPath) != 0) {
    // Renamed away or replaced while read: another version is due.
    if (meansAbsent(errno)) return true;
    problem.error = errno;
    return false;
  }
  stable = sameStatus(before, after) && sameStatus(before, atPath);
  return true;
}

}  // namespace

bool readRegularFile(const char* path, size_t limit, std::string& out, Problem& problem,
                     struct stat* info) {
  struct stat own {};
  struct stat& status = info != nullptr ? *info : own;
  const size_t start = out.size();
  for (int attempt = 1; attempt <= kStableReadAttempts; ++attempt) {
    bool stable = false;
    if (!readOnce(path, limit, out, problem, status, stable)) {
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
