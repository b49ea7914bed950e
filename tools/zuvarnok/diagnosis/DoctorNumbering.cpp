// SPDX-License-Identifier: MIT
// The doctor's look at how full the device numbering of this user's place
// is: the block file read by the library as it is, never made or locked. A
// numbering that no process holds starts afresh with the next session, so
// only a held one is judged.
#include <unistd.h>

#include <optional>
#include <string>

#include "diagnosis/Doctor.h"
#include "api/ListerInterface.h"
#include "zuslid/utilities/SharedMemDirectory.h"

namespace zucli {

namespace {

constexpr const char* kResets = "it starts afresh when every program that uses zuVarnok on this root has ended";

}  // namespace

void checkDeviceNumbering(Findings& findings) {
  const zuvarnok::inside::ListerInterface& inside = *zuVarnokInternal_ListerInterface();
  zuslid::PlaceProblem problem;
  std::optional<zuslid::SharedMemPlace> place = inside.inspectDeviceCachePlace(problem);
  if (!place) return;  // the device cache check reports it
  if (place->directory >= 0) ::close(place->directory);
  const auto numbering = inside.inspectDeviceNumbering(place->path);
  // No numbering yet, or one that starts afresh with the next session.
  if (!numbering || !numbering->held) return;
  const std::string& path = numbering->file;
  const uint32_t identities = numbering->identities, capacity = numbering->capacity;
  const std::string count = std::to_string(identities) + " of " + std::to_string(capacity) + " identities";
  if (identities >= capacity) {
    findings.warning(path,
                     "the device numbering of this place is full: it holds " + count +
                         ", so devices seen for the first time have device number unknown (0xFFFFFFFF)",
                     kResets);
  } else if (identities * 10 >= capacity * 9) {
    findings.note(path, "the device numbering of this place is nearly full: it holds " + count, kResets);
  } else {
    findings.ok(path, "device numbering in use, " + count);
  }
}

}  // namespace zucli
