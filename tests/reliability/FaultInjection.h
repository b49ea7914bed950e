// SPDX-License-Identifier: MIT
#pragma once
// Failure injection for a test program. The program's own malloc, calloc,
// realloc and operator new (every form) stand in front of the real ones for
// the whole process, the shared libraries included. During a run, the
// allocations made while an `Armed` scope lives (on any thread) are counted,
// and the one numbered `failAt` fails: null with ENOMEM, or std::bad_alloc
// from the throwing forms of new. failAt 0 only counts.
#include <cstdint>

namespace fault {

struct RunCount {
  uint64_t calls = 0;  // allocations counted
  bool fired = false;  // the chosen one failed
};

void startAllocationRun(uint64_t failAt);
RunCount endAllocationRun();
bool allocationFired();

// Counting is on while one of these lives; the test's own work around the
// library's calls stays outside.
class Armed {
 public:
  Armed();
  ~Armed();
  Armed(const Armed&) = delete;
  Armed& operator=(const Armed&) = delete;
};

}  // namespace fault
