// SPDX-License-Identifier: MIT
#include "sysapi/InotifyRefusal.h"

#include <sys/inotify.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <mutex>

#include "reliability/NextDefinition.h"

namespace {

// Atomic because refuseInotify and the two replaced functions may run on different threads. kNone
// lets both calls through.
std::atomic<zutest::InotifyRefusal> refused{zutest::InotifyRefusal::kNone};

using InitFunction = int (*)(int);
using AddWatchFunction = int (*)(int, const char*, uint32_t);
std::atomic<InitFunction> nextInit{nullptr};
std::atomic<AddWatchFunction> nextAddWatch{nullptr};

std::mutex actionLock;
std::function<void()> nextAction;

}  // namespace

void zutest::refuseInotify(InotifyRefusal refusal) { refused.store(refusal); }

void zutest::beforeNextInotifyInstance(std::function<void()> action) {
  const std::lock_guard lock(actionLock);
  nextAction = std::move(action);
}

extern "C" __attribute__((visibility("default"))) int inotify_init1(int flags) {
  // The action is swapped out under the lock, which leaves nextAction empty so it runs once, and
  // is called after the lock is released, so it may itself use beforeNextInotifyInstance without
  // deadlock.
  std::function<void()> action;
  {
    const std::lock_guard lock(actionLock);
    action.swap(nextAction);
  }
  // Runs ahead of the refusal check, so an action is used up even by a refused call, and a refusal
  // it sets applies to this one.
  if (action) action();
  if (refused.load() == zutest::InotifyRefusal::kInstance) {
    errno = EMFILE;  // fs.inotify.max_user_instances reached
    return -1;
  }
  return fault::nextDefinition(nextInit, "inotify_init1")(flags);
}

extern "C" __attribute__((visibility("default"))) int inotify_add_watch(int fd, const char* path, uint32_t mask) {
  if (refused.load() == zutest::InotifyRefusal::kWatch) {
    errno = ENOSPC;  // fs.inotify.max_user_watches reached
    return -1;
  }
  return fault::nextDefinition(nextAddWatch, "inotify_add_watch")(fd, path, mask);
}
