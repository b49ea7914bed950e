// SPDX-License-Identifier: MIT
#pragma once
// The platform thread record over pthreads. Priorities follow the target's
// scale (0 normal, higher runs first, -15 to 15) relative to the process:
// a thread's priority is the process's nice value minus the thread's.
// Threads: one thread creates, joins and closes a record; its lock only
// holds the new thread at its gate until create has settled it.
#include <pthread.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "platform/zuapal/tStatus.h"

namespace nZUVARNOK100::nZUAPAL000 {

inline constexpr int32_t kLowestPriority = -15;
inline constexpr int32_t kHighestPriority = 15;

struct tThread {
  using Routine = void (*)(void* argument);

  uint32_t threadId = 0;  // kernel thread id
  void* argument = nullptr;
  Routine routine = nullptr;
  pthread_t handle{};
  bool joinable = false;
  bool valid = false;
  // Why the last create could not start a thread (pthread_create's errno,
  // EAGAIN when the system has no room for one); 0 after a start.
  int startError = 0;

  tThread() = default;
  tThread(const tThread&) = delete;
  tThread& operator=(const tThread&) = delete;

  // Starts routine(argument) named `name` (cut to 15 characters). A failed
  // create never runs the routine: the new thread waits at a gate until
  // its priority is settled, and names itself before the routine runs.
  void create(Routine routine, void* argument, int32_t priority, const char* name,
              tStatus& status);
  void join();
  // Gives up the handle; a thread not yet joined is detached.
  void close();
  int32_t getPriority() const;
  void setPriority(int32_t priority, tStatus& status);

 private:
  enum class Gate { Waiting, Run, Cancel };
  static void* trampoline(void* record);

  std::mutex gateLock_;
  std::condition_variable gateChanged_;
  Gate gate_ = Gate::Waiting;
  bool started_ = false;
  // Priority 0 is the nice value of the creating thread, which a new thread
  // inherits: a caller that runs niced still gets threads at priority 0.
  int baselineNice_ = 0;
  // Set by the thread itself before its routine: naming oneself is one
  // system call, naming another thread a file of /proc opened and written.
  char name_[16] = {};
};

}  // namespace nZUVARNOK100::nZUAPAL000
