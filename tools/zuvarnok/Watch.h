// SPDX-License-Identifier: MIT
#pragma once
// The watching commands (current --watch, installed --watch): one loop that
// keeps an installed-devices session, takes a fresh one each time the
// library says the old one is no longer current, and hands it to the
// command to report; it ends at the timeout, the count, SIGINT/SIGTERM or
// a write error.
#include <functional>
#include <optional>
#include <string>

#include "zuvarnok/zuvarnok.hpp"

namespace zucli {

struct WatchOptions {
  bool json = false;
  bool watch = false;
  double interval = 1.0;            // seconds between checks
  std::optional<double> timeout;    // seconds, then stop
  std::optional<unsigned> changes;  // stop after this many lines
};

// Called with the fresh session and how many more lines may be printed
// (nothing: no limit); returns how many it printed, or nothing when what
// it read was unsettled (a device going away while its attributes were
// read): the loop then takes another session after the interval.
using ChangeReport =
    std::function<std::optional<unsigned>(const zuvarnok::Session& fresh, std::optional<unsigned> left)>;

// Watches until a stop; `first` sees the session the watch starts from.
// Exit status: 1 when a line was printed, else 0.
int watchSessions(const std::string& driver, const WatchOptions& options,
                  const std::function<void(const zuvarnok::Session&)>& first, const ChangeReport& report);

// Now, in RFC 3339 (local time with its offset, +01:00).
std::string rfc3339Now();

// Flushes standard output; throws std::system_error with the write's real
// cause (EPIPE, ENOSPC) when it failed.
void writeOrThrow();

// Once: prints current or changed. Watching: one line (or JSON object) per
// change.
int watchCurrent(const std::string& driver, const WatchOptions& options);

// Watching: one line (or JSON object) per device that came, went or changed.
int watchInstalled(const std::string& driver, const WatchOptions& options);

}  // namespace zucli
