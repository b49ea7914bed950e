// SPDX-License-Identifier: MIT
#include "platform/ForkGate.h"

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace zufork {

constinit zusync::ReaderGate detail::gate;
constinit thread_local detail::Passes detail::passes;

namespace {

using detail::gate;
using detail::passes;

std::atomic<void (*)()> childHook{nullptr};

// Fork is rare: waiting on either side polls rather than sharing a
// condition variable with threads the child will not have.
void pause() { std::this_thread::sleep_for(std::chrono::microseconds(100)); }

void prepare() {
  gate.shut();
  // A bad setting is reported by the calls; fork waits the default then.
  const zuwait::Clock::time_point deadline =
      zuwait::Clock::now() +
      std::chrono::milliseconds(zuwait::limitMilliseconds().value_or(zuwait::kDefaultMilliseconds));
  // A thread that forks while it holds a pass waits only for the others.
  while (gate.inside() > (passes.depth > 0 ? 1 : 0) && zuwait::Clock::now() < deadline) pause();
}

void parent() { gate.reopen(); }

void child() {
  if (void (*hook)() = childHook.load()) hook();
  // Threads the gate held back do not exist here.
  const detail::Passes& own = passes;
  gate.resetInChild(own.depth > 0 ? own.slot : zusync::kSharedSlot, own.depth > 0 ? 1 : 0);
}

struct Registration {
  Registration() { ::pthread_atfork(prepare, parent, child); }
} registration;

}  // namespace

void detail::enterAfterFork(size_t slot) {
  do {
    // The time held up here counts against the call's waits.
    zuwait::deadline(zuwait::limitMilliseconds().value_or(zuwait::kDefaultMilliseconds));
    while (gate.isShut()) pause();
  } while (!gate.tryEnter(slot));
}

void setChildHook(void (*hook)()) { childHook.store(hook); }

}  // namespace zufork
