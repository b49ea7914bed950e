// SPDX-License-Identifier: MIT
// A program that forks while other threads are inside the library: every
// child can open sessions at once. Before fork waited for the library's
// calls to end, a child could inherit a lock held by a thread it does not
// have (the query library's, the session table's) and hang on it.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "installation/DeviceNumbers.h"
#include "support/ChildProcess.h"
#include "sysapi/SysApiRoot.h"

namespace {

// Devices from both sources: the system configuration service and the
// configuration query library.
struct BusyRoot : zutest::SysApiRoot {
  BusyRoot() {
    registration("daq",
                 "(driverRegistration ((version 1) (namesToMatch (dmm)) (specificDriver dmmDaq)"
                 " (products ((TraditionalDAQDevices (0x77 Daq-77))))))\n");
    write("system/zuicfq32/devices.ini",
          "[device]\ndevice_number = 1\nproduct_type = 119\nmodel = Daq-77\nserial = 0x1234\nslot = 4\n"
          "bus = 5\nsocket = 6\nselected = 1\nnumber_key = 4097\n");
    device("pxi", zutest::pxiDevice());
  }
};

bool listsBoth(const zutest::Listing& listing) {
  return listing.status == 0 && listing.numbers == std::vector<ViInt32>{1, 2};
}

TEST(Fork, EveryChildOfABusyProcessOpensSessions) {
  BusyRoot root;
  ASSERT_TRUE(listsBoth(zutest::listDeviceNumbers())) << zutest::listDeviceNumbers().describe();
  std::atomic<bool> stop{false};
  std::atomic<int> parentFailures{0};
  std::vector<std::thread> busy;
  for (int t = 0; t < 4; ++t) {
    busy.emplace_back([&] {
      while (!stop.load()) {
        if (!listsBoth(zutest::listDeviceNumbers())) ++parentFailures;
      }
    });
  }
  constexpr int kChildren = 100;
  int finished = 0;
  std::string failures;
  for (int i = 0; i < kChildren; ++i) {
    // A child that hangs is ended by its alarm and counts as failed.
    const zutest::ChildEnd end = zutest::runInChild(
        [](std::string& report) {
          const zutest::Listing listing = zutest::listDeviceNumbers();
          report = listing.describe();
          return listsBoth(listing) ? 0 : 1;
        },
        20);
    if (end.succeeded()) {
      ++finished;
    } else if (failures.size() < 2000) {
      failures += "child " + std::to_string(i) + ": " + end.describe() + "\n";
    }
  }
  stop = true;
  for (std::thread& thread : busy) thread.join();
  EXPECT_EQ(finished, kChildren) << failures;
  EXPECT_EQ(parentFailures.load(), 0);
}

}  // namespace
