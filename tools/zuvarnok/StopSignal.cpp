// SPDX-License-Identifier: MIT
#include "StopSignal.h"

#include <signal.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace zucli {

namespace {

// Turns SIGINT and SIGTERM into a flag that loops poll between steps. Nothing clears the flag, so
// one request ends every later wait at once.
volatile sig_atomic_t requested = 0;

void requestStop(int) { requested = 1; }

}  // namespace

void stopOnSignals() {
  struct sigaction action {};
  action.sa_handler = requestStop;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

bool stopRequested() { return requested != 0; }

void pauseUnlessStopped(double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!requested) {
    const double left = std::chrono::duration<double>(end - std::chrono::steady_clock::now()).count();
    // A signal landing between the flag test and nanosleep doesn't cut that sleep short, so slices
    // of at most 0.1 s bound the delay: 0.25 s sleeps about 0.1, 0.1 and 0.05.
    const double now = std::min(left, 0.1);
    if (now <= 0) break;
    timespec wait{static_cast<time_t>(now), static_cast<long>((now - std::floor(now)) * 1e9)};
    nanosleep(&wait, nullptr);
  }
}

}  // namespace zucli
