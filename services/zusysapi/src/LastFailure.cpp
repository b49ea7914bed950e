// SPDX-License-Identifier: MIT
#include "LastFailure.h"

#include <mutex>

namespace zusys {

namespace {

// Process-wide, not per thread: thread-local storage of a library loaded
// at run time is allocated on a thread's first use, and glibc ends the
// process when that allocation fails.
struct Slot {
  std::mutex mutex;
  std::optional<zufile::UnreadablePlace> last;
};

Slot& slot() {
  static Slot shared;
  return shared;
}

}  // namespace

void rememberUnreadable(const zufile::UnreadablePlace& place) {
  Slot& s = slot();
  const std::lock_guard lock(s.mutex);
  s.last = place;
}

std::optional<zufile::UnreadablePlace> lastUnreadable() {
  Slot& s = slot();
  const std::lock_guard lock(s.mutex);
  return s.last;
}

}  // namespace zusys
