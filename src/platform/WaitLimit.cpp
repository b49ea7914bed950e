// SPDX-License-Identifier: MIT
#include "platform/WaitLimit.h"

#include <cstdlib>

namespace zuwait {

// Turns the configured limit into a deadline that the waits of one outermost call share through
// this per-thread state.
constinit thread_local detail::Calls detail::calls;

std::optional<int> parseMilliseconds(std::string_view text) {
  // Seven digits hold the maximum, 3600000, and keep value at 9999999 or less, so the int cannot
  // overflow.
  if (text.empty() || text.size() > 7) return std::nullopt;
  int value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value < 1 || value > kMaxMilliseconds) return std::nullopt;
  return value;
}

std::optional<int> limitMilliseconds() {
  const char* text = std::getenv("ZUVARNOK_LOCK_WAIT_MS");  // kVariable
  if (text == nullptr) return kDefaultMilliseconds;
  return parseMilliseconds(text);
}

Clock::time_point deadline(int limitMs) {
  const Clock::time_point own = Clock::now() + std::chrono::milliseconds(limitMs);
  detail::Calls& current = detail::calls;
  if (current.depth == 0) return own;
  // The first wait fixes the deadline; later ones get it back whatever limitMs they pass.
  if (!current.deadlineSet) {
    current.deadline = own;
    current.deadlineSet = true;
  }
  return current.deadline;
}


}  // namespace zuwait
