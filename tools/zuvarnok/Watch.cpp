// SPDX-License-Identifier: MIT
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <system_error>

#include "DeviceCommands.h"
#include "ExitStatus.h"
#include "StopSignal.h"

namespace zucli {

namespace {

// RFC 3339: the offset with a colon (+01:00), which strftime's %z lacks.
std::string localTime() {
  char text[64];
  const time_t now = time(nullptr);
  tm parts{};
  localtime_r(&now, &parts);
  const size_t length = strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S%z", &parts);
  std::string stamp(text, length);
  if (stamp.size() >= 5) stamp.insert(stamp.size() - 2, ":");
  return stamp;
}

void writeOrThrow() {
  if (!flushOutput()) throw std::system_error(errno, std::generic_category(), "write error");
}

}  // namespace

int watchCurrent(const std::string& driver, const WatchOptions& options) {
  auto session = std::make_unique<zuvarnok::Session>(zuvarnok::Session::installed(driver));
  if (!options.watch) {
    const bool current = session->configurationCurrent();
    session->close();
    if (options.json) {
      printJson({{"driver", driver}, {"current", current}}, false);
    } else {
      std::cout << (current ? "current" : "changed") << '\n';
    }
    return current ? kExitSuccess : kExitNo;
  }
  stopOnSignals();
  using Clock = std::chrono::steady_clock;
  // No timeout: a deadline that never comes.
  const Clock::time_point deadline =
      options.timeout ? Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                           std::chrono::duration<double>(*options.timeout))
                      : Clock::time_point::max();
  unsigned reported = 0;
  while (!stopRequested() && Clock::now() < deadline &&
         (!options.changes || reported < *options.changes)) {
    if (!session->configurationCurrent()) {
      // A fresh session takes the new view; its count is what is listed now.
      session->close();
      session.reset();
      session = std::make_unique<zuvarnok::Session>(zuvarnok::Session::installed(driver));
      ++reported;
      if (options.json) {
        printJson({{"time", localTime()}, {"driver", driver}, {"current", false}, {"count", session->size()}}, false);
      } else {
        std::cout << localTime() << " changed " << driver << ": " << session->size()
                  << (session->size() == 1 ? " device" : " devices") << '\n';
      }
      writeOrThrow();
      continue;
    }
    double wait = options.interval;
    if (options.timeout) wait = std::min(wait, std::chrono::duration<double>(deadline - Clock::now()).count());
    if (wait > 0) pauseUnlessStopped(wait);
  }
  session->close();
  return reported > 0 ? kExitNo : kExitSuccess;
}

}  // namespace zucli
