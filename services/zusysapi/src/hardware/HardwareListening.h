// SPDX-License-Identifier: MIT
// Which way the hardware expert learns that devices came or went: udev's
// events, or, where this process cannot hear them, a fingerprint of the
// configured vendors' devices taken at a fixed rate. The service's monitor
// and the lister's doctor decide it by this one function.
#pragma once

#include <string>

namespace zusys {

struct HardwareListening {
  bool hearsEvents = false;
  std::string where;  // the file or facility that decided it
  std::string why;    // why events are not heard; "" when they are
};

// Events are heard only when a udev daemon runs (/run/udev/control), this
// process is in the first user namespace (the daemon's events come from a
// root that a user namespace does not know, so libudev drops them) and a
// kernel netlink socket for device events can be opened.
HardwareListening hardwareListening();

// How often the fingerprint is taken when events are not heard.
inline constexpr int kFingerprintIntervalMs = 250;

}  // namespace zusys
