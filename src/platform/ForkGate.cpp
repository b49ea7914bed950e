#include "platform/ForkGate.h"

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace zufork {

namespace {

std::atomic<int> inside{0};
std::atomic<int> forking{0};
std::atomic<void (*)()> childHook{nullptr};
thread_local int depth = 0;

// Fork is rare: waiting on either side polls rather than sharing a
// condition variable with threads the child will not have.
void pause() { std::this_thread::sleep_for(std::chrono::microseconds(100)); }

void prepare() {
  forking.fetch_add(1);
  // A thread that forks while it holds a pass waits only for the others.
  while (inside.load() > (depth > 0 ? 1 : 0)) pause();
}

void parent() { forking.fetch_sub(1); }

void child() {
  if (void (*hook)() = childHook.load()) hook();
  // Threads the gate held back do not exist here.
  inside.store(depth > 0 ? 1 : 0);
  forking.store(0);
}

struct Registration {
  Registration() { ::pthread_atfork(prepare, parent, child); }
} registration;

}  // namespace

Pass::Pass() {
  if (depth++ > 0) return;
  for (;;) {
    inside.fetch_add(1);
    if (forking.load() == 0) return;
    inside.fetch_sub(1);
    while (forking.load() != 0) pause();
  }
}

Pass::~Pass() {
  if (--depth == 0) inside.fetch_sub(1);
}

void setChildHook(void (*hook)()) { childHook.store(hook); }

}  // namespace zufork
