// SPDX-License-Identifier: MIT
#pragma once
// A benchmark over a umockdev test bed runs itself again with umockdev's
// preload library when started without it, so that it can be started by
// hand or by ctest alike.
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace zubench {

// Returns only when the preload library is in this process; exits when the
// program cannot be run again.
inline void runUnderUmockdevPreload(char** argv) {
  const char* preload = ::getenv("LD_PRELOAD");
  if (preload != nullptr && std::strstr(preload, "libumockdev-preload") != nullptr) return;
  ::setenv("LD_PRELOAD", UMOCKDEV_PRELOAD, 1);
  ::execv("/proc/self/exe", argv);
  std::perror("re-running with umockdev's preload library");
  std::exit(1);
}

}  // namespace zubench
