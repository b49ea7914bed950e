#include "platform/SafeFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace zufile {

std::string Problem::describe() const {
  if (notRegular) return "not a regular file";
  if (tooLarge) return "larger than " + std::to_string(kConfigurationFileLimit >> 20) + " MiB";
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

bool readRegularFile(const char* path, size_t limit, std::string& out, Problem& problem,
                     struct stat* info) {
  struct stat own {};
  struct stat& status = info != nullptr ? *info : own;
  const Descriptor file = openRegularForReading(path, problem, &status);
  if (!file) return false;
  if (static_cast<uint64_t>(status.st_size) > limit) {
    problem.error = EFBIG;
    problem.tooLarge = true;
    return false;
  }
  return readBounded(file.get(), limit, out, problem);
}

}  // namespace zufile
