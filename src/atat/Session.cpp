#include "atat/Session.h"

#include <chrono>
#include <cstdio>
#include <thread>

namespace atat {

namespace {
constexpr int kStuckReportPasses = 1000;  // about 5 s of 5 ms sleeps
}

void Session::waitUntilRefCountIsOne() const {
  int passes = 0;
  while (referenceCount() > 1) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (++passes > kStuckReportPasses) {
      std::fprintf(stderr, "Session::waitUntilRefCountIsOne - Seemingly stuck.\n");
      passes = 0;
    }
  }
}

}  // namespace atat
