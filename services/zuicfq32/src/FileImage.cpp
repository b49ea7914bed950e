#include "FileImage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

namespace zuicfq {

namespace {

uint64_t fnv1a(std::string_view bytes) {
  uint64_t hash = 0xcbf29ce484222325u;
  for (unsigned char c : bytes) hash = (hash ^ c) * 0x100000001b3u;
  return hash;
}

// Reads all of fd; false with errno set on a read error.
bool readAll(int fd, std::string& out) {
  char buffer[8192];
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got == 0) return true;
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    out.append(buffer, static_cast<size_t>(got));
  }
}

}  // namespace

FileImage readFileImage(const std::string& path) {
  FileImage image;
  FileIdentity& id = image.identity;
  // Non-blocking so that a FIFO in its place cannot hang the caller.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    id.exists = errno != ENOENT && errno != ENOTDIR;
    id.error = id.exists ? errno : 0;
    return image;
  }
  id.exists = true;
  // The identity comes from the descriptor that is read, so both describe one version.
  struct stat info;
  if (fstat(fd, &info) != 0) {
    id.error = errno;
  } else if (!S_ISREG(info.st_mode)) {
    id.error = EISDIR;
  } else if (!readAll(fd, image.content)) {
    id.error = errno;
  }
  if (id.error == 0) {
    id.device = info.st_dev;
    id.inode = info.st_ino;
    id.size = info.st_size;
    id.modifiedSeconds = info.st_mtim.tv_sec;
    id.modifiedNanoseconds = info.st_mtim.tv_nsec;
    id.contentHash = fnv1a(image.content);
  } else {
    image.content.clear();
  }
  close(fd);
  return image;
}

}  // namespace zuicfq
