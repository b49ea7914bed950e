// The doctor's look at how full the device numbering of this user's place
// is: the block file read as it is, never made or locked. A numbering that
// no process holds starts afresh with the next session, so only a held one
// is judged.
#include <fcntl.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "diagnosis/Doctor.h"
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

}  // namespace

void checkDeviceNumbering(Findings& findings) {
  zuslid::PlaceProblem problem;
  std::optional<zuslid::SharedMemPlace> place = zuslid::inspectSharedMemPlace(problem);
  if (!place) return;  // the device cache check reports it
  if (place->directory >= 0) ::close(place->directory);
  const std::string path = place->path + "/" + kBlockFile;
  const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (file < 0) return;  // no numbering yet
  std::vector<unsigned char> data(block::kSize);
  const bool whole = ::pread(file, data.data(), data.size(), 0) == static_cast<ssize_t>(data.size());
  const bool inUse = held(file);
  ::close(file);
  if (!whole || !inUse) return;
  uint32_t identities = 0;
  for (uint32_t i = 0; i < block::kSlotCount; ++i) {
    identities += block::loadWord(block::slot(data.data(), i) + block::kNumberOffset) != 0;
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
