// SPDX-License-Identifier: MIT
#include "platform/WaitLimit.h"

#include <cstdlib>

namespace zuwait {

namespace {

thread_local int callDepth = 0;
thread_local bool deadlineSet = false;
thread_local Clock::time_point callDeadline;

}  // namespace

std::optional<int> parseMilliseconds(std::string_view text) {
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
  if (callDepth == 0) return own;
  if (!deadlineSet) {
    callDeadline = own;
    deadlineSet = true;
  }
  return callDeadline;
}

Call::Call() {
  if (callDepth++ == 0) deadlineSet = false;
}

Call::~Call() { --callDepth; }

}  // namespace zuwait
