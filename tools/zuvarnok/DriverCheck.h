// SPDX-License-Identifier: MIT
#pragma once
// Before a device command: is the driver one that some registration names?
// An unknown name would otherwise list "0 devices" and succeed.
#include <optional>
#include <stdexcept>
#include <string>

namespace zucli {

// A driver or device the root does not have: told with what to do, exit
// status 1.
struct UnknownName : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The message for a driver that no registration file names (with the
// closest registered names), or nothing when it is named, when it is ""
// (every driver), or when a registration file is broken (the library's own
// failure then tells more).
std::optional<std::string> unknownDriverMessage(const std::string& driver);

// Throws UnknownName with that message for a driver no registration names.
void requireKnownDriver(const std::string& driver);

}  // namespace zucli
