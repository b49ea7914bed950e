// SPDX-License-Identifier: MIT
#pragma once
// Keeps fork() from splitting a call into a library. A forked child has
// only the thread that forked: any lock another thread held at that moment
// (the session table's, the device cache's, libudev's) would stay locked in
// the child for ever. So fork waits until no thread holds a pass and lets
// none take one until the child exists; the child starts with every lock
// those passes cover free. The handlers are registered with pthread_atfork
// when the library is loaded. Each shared library that links this has a
// gate of its own (the library's exports, the service's watcher thread).
//
// Fork waits at most the lock limit ($ZUVARNOK_LOCK_WAIT_MS, see
// WaitLimit.h): every wait of a call ends by the call's deadline, so the
// calls inside end within it. Should one still be inside then (stuck in
// something no limit covers), fork goes on, and the child may find a lock
// of that call taken.
#include <cstddef>

#include "platform/ReaderGate.h"
#include "platform/WaitLimit.h"

namespace zufork {

namespace detail {
// This thread's passes and the slot of its outermost one.
struct Passes {
  int depth = 0;
  size_t slot = 0;
};
extern constinit thread_local Passes passes;
// The passes held: fork shuts the gate and waits until it is empty.
extern zusync::ReaderGate gate;
// Waits while fork holds the gate shut, then passes.
void enterAfterFork(size_t slot);
}  // namespace detail

// One stretch of work under the gate: one call, whose waits share one
// deadline. Nested passes on one thread count once. Inline: every
// exported call makes one.
class Pass {
 public:
  [[gnu::always_inline]] Pass() {
    detail::Passes& own = detail::passes;
    if (own.depth++ > 0) return;
    own.slot = zusync::threadSlot();
    if (!detail::gate.tryEnter(own.slot)) detail::enterAfterFork(own.slot);
  }
  [[gnu::always_inline]] ~Pass() {
    detail::Passes& own = detail::passes;
    if (--own.depth == 0) detail::gate.leave(own.slot);
  }
  Pass(const Pass&) = delete;
  Pass& operator=(const Pass&) = delete;

 private:
  zuwait::Call call_;
};

// What a child must put right before the gate opens there (locks of
// threads the gate does not cover, record locks a child does not
// inherit); only async-signal-safe calls. Set once, at load.
void setChildHook(void (*hook)());

}  // namespace zufork
