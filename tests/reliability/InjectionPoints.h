// SPDX-License-Identifier: MIT
#pragma once
// Which points an injection loop takes.
#include <cstdint>
#include <cstdlib>

namespace reliability {

// ZU_INJECT_FROM starts later, to look at one failure in a debugger (break
// on faultInjectionFired) or with ZU_INJECT_TRACE set (a backtrace of the
// failing allocation on standard error).
inline uint64_t firstPoint() {
  const char* from = std::getenv("ZU_INJECT_FROM");
  return from != nullptr ? std::strtoull(from, nullptr, 10) : 1;
}

// Every point in the plain build. Under AddressSanitizer every few points
// by default (a run costs ten times as much there, and a process of its own
// a fifth of a second for its leak check); ZU_INJECT_STRIDE=1 takes them all.
inline uint64_t stride(uint64_t underAddressSanitizer) {
  const char* given = std::getenv("ZU_INJECT_STRIDE");
  if (given != nullptr && std::strtoull(given, nullptr, 10) > 0) return std::strtoull(given, nullptr, 10);
#if defined(__SANITIZE_ADDRESS__)
  return underAddressSanitizer;
#else
  (void)underAddressSanitizer;
  return 1;
#endif
}

}  // namespace reliability
