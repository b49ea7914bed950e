// SPDX-License-Identifier: MIT
#include "platform/zuapal/tThread.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "zuerr/Codes.h"
#include "zuerr/Failure.h"

namespace nZUVARNOK100::nZUAPAL000 {

namespace {

// Runs a routine on a new pthread whose priority is settled before the routine starts. The new
// thread publishes its id and waits at a gate; create then adjusts the priority and opens the gate
// or cancels. gateLock_ guards the handover between the two. Afterwards join waits for the end,
// and close gives up the handle.
constexpr const char* kSource = "zuapal/quarks/thread";
// Linux limits a thread name to 16 bytes with its terminator, and pthread_setname_np refuses a
// longer one.
constexpr size_t kMaxNameLength = 15;

uint32_t currentThreadId() { return static_cast<uint32_t>(::syscall(SYS_gettid)); }

int callingThreadNice() {
  // -1 is a valid nice value, so only errno, cleared beforehand, tells a failure apart.
  errno = 0;
  const int nice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(currentThreadId()));
  return errno == 0 ? nice : 0;
}

}  // namespace

void* tThread::trampoline(void* record) {
  auto* thread = static_cast<tThread*>(record);
  Routine routine = nullptr;
  void* argument = nullptr;
  char name[sizeof thread->name_] = {};
  {
    std::unique_lock lock(thread->gateLock_);
    thread->threadId = currentThreadId();
    thread->started_ = true;
    thread->gateChanged_.notify_all();
    // When the gate already stands at Run, the wait returns without giving up the lock, so the
    // copies below are made before create can see started_.
    thread->gateChanged_.wait(lock, [thread] { return thread->gate_ != Gate::Waiting; });
    // After Cancel the routine stays null, and the thread ends without running anything.
    if (thread->gate_ == Gate::Run) {
      routine = thread->routine;
      argument = thread->argument;
      std::memcpy(name, thread->name_, sizeof name);
    }
  }
  // The record may be reused once the gate opened; only the copies are used.
  if (routine == nullptr) return nullptr;
  ::pthread_setname_np(::pthread_self(), name);
  routine(argument);
  return nullptr;
}

void tThread::create(Routine routineToRun, void* routineArgument, int32_t priority,
                     const char* name, tStatus& status) {
  valid = false;
  joinable = false;
  if (status.isError()) return;
  argument = routineArgument;
  routine = routineToRun;
  // A new thread inherits its creator's nice value, so this is the zero point for its priorities.
  baselineNice_ = callingThreadNice();
  // Priority 0 is the one a new thread inherits: nothing to settle, so it
  // passes its gate at once, and create waits only until it has started.
  const bool settled = priority == 0;
  {
    std::lock_guard lock(gateLock_);
    std::memset(name_, 0, sizeof name_);
    std::strncpy(name_, name != nullptr ? name : "", kMaxNameLength);
    gate_ = settled ? Gate::Run : Gate::Waiting;
    // Left over from an earlier create, a true value would let the wait below pass before the new
    // thread has stored its id.
    started_ = false;
  }
  startError = ::pthread_create(&handle, nullptr, &tThread::trampoline, this);
  if (startError != 0) {
    setCode(status, zuerr::codes::kOsFault, zuerr::kComponent, kSource, 536);
    return;
  }
  valid = true;
  {
    // threadId is valid from here on; the priority calls below need it.
    std::unique_lock lock(gateLock_);
    gateChanged_.wait(lock, [this] { return started_; });
  }
  if (settled) {
    joinable = true;
    return;
  }
  if (getPriority() != priority) setPriority(priority, status);
  // The status held no error on entry, so one found here comes from setPriority.
  const bool ok = !status.isError();
  {
    std::lock_guard lock(gateLock_);
    gate_ = ok ? Gate::Run : Gate::Cancel;
  }
  gateChanged_.notify_all();
  if (!ok) {
    // Refused before it ran anything: let it end and release it.
    ::pthread_join(handle, nullptr);
    valid = false;
    threadId = 0;
  }
  joinable = ok;
}

void tThread::join() {
  if (!valid || !joinable) return;
  ::pthread_join(handle, nullptr);
  joinable = false;
}

void tThread::close() {
  if (!valid) return;
  // A joined thread's handle must not be used again, so only one not yet joined is detached; it
  // then runs on by itself.
  if (joinable) ::pthread_detach(handle);
  handle = pthread_t{};
  threadId = 0;
  valid = false;
  joinable = false;
}

int32_t tThread::getPriority() const {
  if (!valid) return 0;
  errno = 0;
  const int nice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(threadId));
  if (errno != 0) return 0;
  // A higher priority is a lower nice value: with a baseline of 0, nice 5 reads as -5. A failed
  // query also reads as 0.
  return baselineNice_ - nice;
}

void tThread::setPriority(int32_t priority, tStatus& status) {
  if (!valid) {
    setCode(status, zuerr::codes::kInvalidHandle, zuerr::kComponent, kSource, 968);
    return;
  }
  const bool inRange = priority >= kLowestPriority && priority <= kHighestPriority;
  // The range is tested first because setpriority silently clamps extreme nice values instead of
  // refusing them.
  if (!inRange ||
      ::setpriority(PRIO_PROCESS, static_cast<id_t>(threadId), baselineNice_ - priority) != 0) {
    setCode(status, zuerr::codes::kOsFault, zuerr::kComponent, kSource, 975);
  }
}

}  // namespace nZUVARNOK100::nZUAPAL000
