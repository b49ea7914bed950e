// SPDX-License-Identifier: MIT
#pragma once
// How long a call of the library may wait for locks that others hold, and
// the one deadline all the waits of a call share: a call that waits first
// for another thread of its process and then for another process waits at
// most the limit in all, and so does fork (see ForkGate.h).
#include <chrono>
#include <optional>
#include <string_view>

namespace zuwait {

using Clock = std::chrono::steady_clock;

inline constexpr const char* kVariable = "ZUVARNOK_LOCK_WAIT_MS";
inline constexpr int kDefaultMilliseconds = 5000;
inline constexpr int kMaxMilliseconds = 3600 * 1000;

// A plain decimal from 1 to kMaxMilliseconds: digits only, no sign, no
// spaces, no exponent.
std::optional<int> parseMilliseconds(std::string_view text);

// $ZUVARNOK_LOCK_WAIT_MS, or kDefaultMilliseconds when it is not set.
// Nothing when it is set to anything parseMilliseconds refuses (the empty
// text included): the caller reports it.
std::optional<int> limitMilliseconds();

// The deadline of a wait of at most `limitMs`: inside a call (see Call),
// the one fixed by the call's first wait; outside, `limitMs` from now.
Clock::time_point deadline(int limitMs);

namespace detail {
// This thread's calls.
struct Calls {
  int depth = 0;
  bool deadlineSet = false;
  Clock::time_point deadline;
};
extern constinit thread_local Calls calls;
}  // namespace detail

// One call of the library on this thread; nested calls count once. Its
// waits share one deadline. Inline: every exported call makes one.
class Call {
 public:
  Call() {
    detail::Calls& current = detail::calls;
    if (current.depth++ == 0) current.deadlineSet = false;
  }
  ~Call() { --detail::calls.depth; }
  Call(const Call&) = delete;
  Call& operator=(const Call&) = delete;
};

}  // namespace zuwait
