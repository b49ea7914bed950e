#include "api/ForkGate.h"

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "zuslid/SysAPIFrameworkMgr.h"
#include "zuslid/utilities/SharedMemRegistry.h"

namespace zuvarnok::api {

namespace {

std::atomic<int> inside{0};
std::atomic<int> forking{0};
thread_local int depth = 0;

// Fork is rare: waiting on either side polls rather than sharing a
// condition variable with threads the child will not have.
void pause() { std::this_thread::sleep_for(std::chrono::microseconds(100)); }

void prepare() {
  forking.fetch_add(1);
  // A thread that forks from inside the library waits only for the others.
  while (inside.load() > (depth > 0 ? 1 : 0)) pause();
}

void parent() { forking.fetch_sub(1); }

void child() {
  // Threads the gate held back do not exist here. The service's threads
  // may have held the notification lock, which no call of this child
  // could then take; the record locks of the device cache are not
  // inherited and are taken again.
  zuslid::SysAPIFrameworkMgr::renewLockInChild();
  zuslid::SharedMemRegistry::instance().holdAgainInChild();
  inside.store(depth > 0 ? 1 : 0);
  forking.store(0);
}

struct Registration {
  Registration() { ::pthread_atfork(prepare, parent, child); }
} registration;

}  // namespace

ForkPass::ForkPass() {
  if (depth++ > 0) return;
  for (;;) {
    inside.fetch_add(1);
    if (forking.load() == 0) return;
    inside.fetch_sub(1);
    while (forking.load() != 0) pause();
  }
}

ForkPass::~ForkPass() {
  if (--depth == 0) inside.fetch_sub(1);
}

}  // namespace zuvarnok::api
