// SPDX-License-Identifier: MIT
#include "LockProbe.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>

namespace reliability {

// Runs a fixed series of session calls on a second thread and joins their statuses into one
// string, so a single comparison catches any wrong status, while a timeout catches a lock never
// released.
std::string probeLocks(Scenario& scenario, const std::string& after) {
  auto probe = std::async(std::launch::async, [&scenario] {
    use(scenario.good());
    ViSession handle = 0;
    ViInt32 count = 0;
    std::string result = std::to_string(zuVarnok_OpenInstalledDevicesSession("dmm", &handle, &count));
    if (handle != 0) scenario.handleTakenElsewhere(handle);
    ViBoolean current = 0;
    result += " " + std::to_string(zuVarnok_IsConfigurationCurrent(handle, &current));
    result += " " + std::to_string(zuVarnok_CloseInstalledDevicesSession(handle));
    result += " " + std::to_string(zuVarnok_CloseInstalledDevicesSession(0));
    return result + " count " + std::to_string(count);
  });
  // Generous: it takes milliseconds; only a lock that is never given back
  // comes near this.
  if (probe.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
    std::fprintf(stderr, "after %s a lock stays held: the probe hangs\n", after.c_str());
    // Returning instead would destroy the future, whose destructor waits for the hung thread.
    std::_Exit(2);
  }
  const std::string result = probe.get();
  // The statuses stand in call order: open, currency and close give 0, and closing handle 0 must
  // give -250200.
  if (result == "0 0 0 -250200 count 3") return "";
  return "after " + after + " the probe gave " + result + "\n";
}

}  // namespace reliability
