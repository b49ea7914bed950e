// SPDX-License-Identifier: MIT
#pragma once
// A mutex whose waits can end at a deadline, built on a condition
// variable: std::timed_mutex waits in pthread_mutex_clocklock, which
// ThreadSanitizer does not follow (it then takes every unlock for one of
// a mutex nobody locked). Satisfies TimedLockable, so std::unique_lock
// works with it.
// Threads: every call may run at once on any threads; unlock only by the
// holder, as for any mutex.
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace zuwait {

class TimedMutex {
 public:
  void lock() {
    std::unique_lock guard(state_);
    free_.wait(guard, [this] { return !locked_; });
    locked_ = true;
  }
  bool try_lock() {
    const std::lock_guard guard(state_);
    if (locked_) return false;
    locked_ = true;
    return true;
  }
  template <typename Clock, typename Duration>
  bool try_lock_until(const std::chrono::time_point<Clock, Duration>& deadline) {
    std::unique_lock guard(state_);
    if (!free_.wait_until(guard, deadline, [this] { return !locked_; })) return false;
    locked_ = true;
    return true;
  }
  void unlock() {
    {
      const std::lock_guard guard(state_);
      locked_ = false;
    }
    free_.notify_one();
  }

 private:
  std::mutex state_;
  std::condition_variable free_;
  bool locked_ = false;
};

}  // namespace zuwait
