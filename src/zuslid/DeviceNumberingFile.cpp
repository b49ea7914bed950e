// SPDX-License-Identifier: MIT
#include "zuslid/DeviceNumberingFile.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "zuslid/DeviceBlock.h"

namespace zuslid {

namespace {

namespace block = deviceblock;

// Whether a process holds the block: each keeps a read lock on byte 1.
bool held(int file) {
  struct flock probe {};
  probe.l_type = F_WRLCK;
  probe.l_whence = SEEK_SET;
  probe.l_start = 1;
  probe.l_len = 1;
  return ::fcntl(file, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
}

// The block and whether it is held, read in a child process: closing any
// descriptor of the file would drop the record locks this process holds on
// it (the lister's export holds the numbering), and the numbering would
// start afresh under the others' feet.
bool readInChild(const std::string& path, std::vector<unsigned char>& data, bool& inUse) {
  int channel[2];
  if (::pipe(channel) != 0) return false;
  const pid_t child = ::fork();
  if (child < 0) {
    ::close(channel[0]);
    ::close(channel[1]);
    return false;
  }
  if (child == 0) {
    ::close(channel[0]);
    const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    unsigned char answer = 0;
    if (file >= 0 && ::pread(file, data.data(), data.size(), 0) == static_cast<ssize_t>(data.size())) {
      answer = held(file) ? 2 : 1;
    }
    if (::write(channel[1], &answer, 1) == 1 && answer != 0) {
      for (size_t at = 0; at < data.size();) {
        const ssize_t wrote = ::write(channel[1], data.data() + at, data.size() - at);
        if (wrote <= 0) break;
        at += static_cast<size_t>(wrote);
      }
    }
    ::_exit(0);
  }
  ::close(channel[1]);
  unsigned char answer = 0;
  bool whole = ::read(channel[0], &answer, 1) == 1 && answer != 0;
  for (size_t at = 0; whole && at < data.size();) {
    const ssize_t got = ::read(channel[0], data.data() + at, data.size() - at);
    if (got <= 0) whole = false;
    else at += static_cast<size_t>(got);
  }
  ::close(channel[0]);
  int ignored = 0;
  while (::waitpid(child, &ignored, 0) < 0 && errno == EINTR) {
  }
  inUse = answer == 2;
  return whole;
}

}  // namespace

std::optional<NumberingState> inspectNumberingFile(const std::string& path) {
  std::vector<unsigned char> data(block::kSize);
  NumberingState state;
  if (!readInChild(path, data, state.held)) return std::nullopt;
  for (uint32_t i = 0; i < block::kSlotCount; ++i) {
    state.identities += block::loadWord(block::slot(data.data(), i) + block::kNumberOffset) != 0;
  }
  return state;
}

}  // namespace zuslid
