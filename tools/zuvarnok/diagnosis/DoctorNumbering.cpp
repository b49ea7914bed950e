// SPDX-License-Identifier: MIT
// The doctor's look at how full the device numbering of this user's place
// is: the block file read as it is, never made or locked. A numbering that
// no process holds starts afresh with the next session, so only a held one
// is judged.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include <optional>
#include <string>
#include <vector>

#include "diagnosis/Doctor.h"
#include "api/ListerInterface.h"
#include "zuslid/DeviceBlock.h"
#include "zuslid/utilities/SharedMemDirectory.h"

namespace zucli {

namespace {

namespace block = zuslid::deviceblock;

constexpr const char* kBlockFile = "zuVarnok_DevMgmtSharedMem";
constexpr const char* kResets = "it starts afresh when every program that uses zuVarnok on this root has ended";

// Whether a process holds the block: each keeps a read lock on byte 1.
bool held(int file) {
  struct flock probe {};
  probe.l_type = F_WRLCK;
  probe.l_whence = SEEK_SET;
  probe.l_start = 1;
  probe.l_len = 1;
  return ::fcntl(file, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
}

// The block's slot numbers and whether it is held, read in a child
// process: closing any descriptor of the file would drop the record locks
// this process holds on it (the lister's export holds the numbering), and
// the numbering would start afresh under the others' feet.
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

void checkDeviceNumbering(Findings& findings) {
  zuslid::PlaceProblem problem;
  std::optional<zuslid::SharedMemPlace> place = zuVarnokInternal_ListerInterface()->inspectDeviceCachePlace(problem);
  if (!place) return;  // the device cache check reports it
  if (place->directory >= 0) ::close(place->directory);
  const std::string path = place->path + "/" + kBlockFile;
  std::vector<unsigned char> data(block::kSize);
  bool inUse = false;
  // No numbering yet, or one that starts afresh with the next session.
  if (!readInChild(path, data, inUse) || !inUse) return;
  uint32_t identities = 0;
  for (uint32_t i = 0; i < block::kSlotCount; ++i) {
    // A slot's number, a little-endian word, read here: the lister holds no code of the core.
    const unsigned char* number = data.data() + block::kSlotsOffset + block::kSlotSize * i + block::kNumberOffset;
    identities += (number[0] | number[1] | number[2] | number[3]) != 0;
  }
  const std::string count = std::to_string(identities) + " of " + std::to_string(block::kSlotCount) + " identities";
  if (identities >= block::kSlotCount) {
    findings.warning(path,
                     "the device numbering of this place is full: it holds " + count +
                         ", so devices seen for the first time have device number unknown (0xFFFFFFFF)",
                     kResets);
  } else if (identities * 10 >= block::kSlotCount * 9) {
    findings.note(path, "the device numbering of this place is nearly full: it holds " + count, kResets);
  } else {
    findings.ok(path, "device numbering in use, " + count);
  }
}

}  // namespace zucli
