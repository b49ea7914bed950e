// SPDX-License-Identifier: MIT
#include "Watch.h"

#include <time.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <iostream>
#include <memory>
#include <system_error>

#include "ExitStatus.h"
#include "Output.h"
#include "StopSignal.h"

namespace zucli {

// Follows a driver's installed devices and reports each change. watchSessions holds one session,
// asks it whether it is still current, and when it isn't hands a fresh one to the report callback.
// watchCurrent either answers once or gives that loop a callback printing one line per change.
// Output is flushed after each report, so a closed pipe or full disk ends the watch by an
// exception.
std::string rfc3339Now() {
  char text[64];
  const time_t now = time(nullptr);
  tm parts{};
  localtime_r(&now, &parts);
  const size_t length = strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S%z", &parts);
  std::string stamp(text, length);
  // strftime's %z lacks the colon RFC 3339 wants (+0100 -> +01:00).
  if (stamp.size() >= 5) stamp.insert(stamp.size() - 2, ":");
  return stamp;
}

void writeOrThrow() {
  if (!flushOutput()) throw std::system_error(errno, std::generic_category(), "write error");
}

int watchSessions(const std::string& driver, const WatchOptions& options,
                  const std::function<void(const zuvarnok::Session&)>& first, const ChangeReport& report) {
  // Installed before the first session opens, so that a signal during the opening also ends the
  // watch by the loop's own test.
  stopOnSignals();
  auto session = std::make_unique<zuvarnok::Session>(zuvarnok::Session::installed(driver));
  first(*session);
  using Clock = std::chrono::steady_clock;
  // No timeout: a deadline that never comes.
  const Clock::time_point deadline =
      options.timeout ? Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                           std::chrono::duration<double>(*options.timeout))
                      : Clock::time_point::max();
  unsigned reported = 0;
  bool again = false;  // the last look was unsettled: look again after the interval
  while (!stopRequested() && Clock::now() < deadline && (!options.changes || reported < *options.changes)) {
    if (again || !session->configurationCurrent()) {
      // A fresh session takes the new view.
      session->close();
      // Destroys the old session before the next is made; assigning alone would build the new one
      // while the old still existed.
      session.reset();
      session = std::make_unique<zuvarnok::Session>(zuvarnok::Session::installed(driver));
      // The loop's condition guarantees reported is below the limit, so this is at least 1: limit
      // 3 with 2 reported leaves 1.
      const std::optional<unsigned> left =
          options.changes ? std::optional<unsigned>(*options.changes - reported) : std::nullopt;
      const std::optional<unsigned> printed = report(*session, left);
      writeOrThrow();
      // Nothing and 0 differ: nothing means unsettled, so the loop waits and then takes another
      // session even if this one is still current; 0 is a settled look with nothing to print.
      again = !printed;
      reported += printed.value_or(0);
      // Settled: whether it changed again meanwhile is seen at once.
      if (!again) continue;
    }
    double wait = options.interval;
    // Never sleeps past the deadline: with an interval of 1 s and 0.3 s left it waits 0.3. The
    // result can be negative when the report outlasted the deadline, hence the test below.
    if (options.timeout) wait = std::min(wait, std::chrono::duration<double>(deadline - Clock::now()).count());
    if (wait > 0) pauseUnlessStopped(wait);
  }
  session->close();
  return reported > 0 ? kExitNo : kExitSuccess;
}

int watchCurrent(const std::string& driver, const WatchOptions& options) {
  if (!options.watch) {
    zuvarnok::Session session = zuvarnok::Session::installed(driver);
    const bool current = session.configurationCurrent();
    session.close();
    if (options.json) {
      printJson({{"driver", driver}, {"current", current}}, false);
    } else {
      std::cout << (current ? "current" : "changed") << '\n';
    }
    return current ? kExitSuccess : kExitNo;
  }
  return watchSessions(
      driver, options, [](const zuvarnok::Session&) {},
      [&](const zuvarnok::Session& fresh, std::optional<unsigned>) -> std::optional<unsigned> {
        // The fresh session's count is what is listed now.
        if (options.json) {
          printJson({{"time", rfc3339Now()}, {"driver", driver}, {"current", false}, {"count", fresh.size()}}, false);
        } else {
          std::cout << rfc3339Now() << " changed " << driver << ": " << fresh.size()
                    << (fresh.size() == 1 ? " device" : " devices") << '\n';
        }
        // One line always fits, as the loop calls this only while at least one is left.
        return 1u;
      });
}

}  // namespace zucli
