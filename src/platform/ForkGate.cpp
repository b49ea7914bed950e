// SPDX-License-Identifier: MIT
#include "platform/ForkGate.h"

#include <pthread.h>

#include <array>
#include <atomic>
#include <chrono>
#include <thread>

namespace zufork {

namespace {

// The passes held, counted on a stripe of the holding thread's own (one
// cache line each), so that threads calling in at once do not all write
// to one counter; fork adds the stripes up.
constexpr size_t kStripes = 16;
struct alignas(64) Stripe {
  std::atomic<int> inside{0};
};
std::array<Stripe, kStripes> stripes;
std::atomic<int> forking{0};
std::atomic<void (*)()> childHook{nullptr};
thread_local int depth = 0;

std::atomic<int>& ownStripe() {
  static std::atomic<size_t> next{0};
  thread_local const size_t stripe = next.fetch_add(1, std::memory_order_relaxed) % kStripes;
  return stripes[stripe].inside;
}

int insideAll() {
  int count = 0;
  for (const Stripe& stripe : stripes) count += stripe.inside.load();
  return count;
}

// Fork is rare: waiting on either side polls rather than sharing a
// condition variable with threads the child will not have.
void pause() { std::this_thread::sleep_for(std::chrono::microseconds(100)); }

void prepare() {
  forking.fetch_add(1);
  // A bad setting is reported by the calls; fork waits the default then.
  const zuwait::Clock::time_point deadline =
      zuwait::Clock::now() +
      std::chrono::milliseconds(zuwait::limitMilliseconds().value_or(zuwait::kDefaultMilliseconds));
  // A thread that forks while it holds a pass waits only for the others.
  while (insideAll() > (depth > 0 ? 1 : 0) && zuwait::Clock::now() < deadline) pause();
}

void parent() { forking.fetch_sub(1); }

void child() {
  if (void (*hook)() = childHook.load()) hook();
  // Threads the gate held back do not exist here.
  for (Stripe& stripe : stripes) stripe.inside.store(0);
  if (depth > 0) ownStripe().store(1);
  forking.store(0);
}

struct Registration {
  Registration() { ::pthread_atfork(prepare, parent, child); }
} registration;

}  // namespace

Pass::Pass() {
  if (depth++ > 0) return;
  std::atomic<int>& inside = ownStripe();
  for (;;) {
    inside.fetch_add(1);
    if (forking.load() == 0) return;
    inside.fetch_sub(1);
    // The time held up here counts against the call's waits.
    zuwait::deadline(zuwait::limitMilliseconds().value_or(zuwait::kDefaultMilliseconds));
    while (forking.load() != 0) pause();
  }
}

Pass::~Pass() {
  if (--depth == 0) ownStripe().fetch_sub(1);
}

void setChildHook(void (*hook)()) { childHook.store(hook); }

}  // namespace zufork
