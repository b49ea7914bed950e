// SPDX-License-Identifier: MIT
#include "session/RegistrationStatuses.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "support/TempRoot.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kTarget = "C:\\ZU-RT\\SYSTEM\\shared\\zuVarnok";

// The root, whose entries decide which folder stands for "SYSTEM", may be
// younger than the clock tick (the first open made the device cache in
// it): its entries' names tell a change then, so the statuses are kept.
// A registration file written within the tick still keeps none.
TEST(RegistrationStatuses, AYoungFolderThatDecidesANamesCaseIsToldByItsNames) {
  zutest::TempRoot root;
  root.write("system/shared/zuVarnok/dmm.mir", "(driverRegistration)");
  // Older than any clock tick: only what each case changes is young.
  std::this_thread::sleep_for(std::chrono::milliseconds(2100));
  const std::string directory = (root / "system/shared/zuVarnok").string();

  struct Case {
    const char* name;
    std::function<void()> before;  // what is changed before the statuses are taken
    bool kept;
    std::function<void()> after;  // a change right after, within the tick as a rule
  };
  const Case cases[] = {
      {"an entry made in the root", [&] { root.makeDirectory("x"); }, true,
       // Byte-smaller than "system", so it would stand for "SYSTEM".
       [&] { fs::rename(root / "x", root / "System"); }},
      {"the device cache made in the root", [&] { root.makeDirectory("Shared Memory/slid"); }, true,
       [&] { root.makeDirectory("SYSTEM"); }},
      {"the registration file written", [&] { root.write("system/shared/zuVarnok/dmm.mir", "(x)"); }, false,
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.before();
    zuvarnok::RegistrationStatuses statuses;
    EXPECT_EQ(statuses.take(root.path().string(), kTarget, directory, zusysq::listDirectory(directory, "*.mir")),
              c.kept);
    if (!c.kept) continue;
    EXPECT_TRUE(statuses.unchanged());
    c.after();
    EXPECT_FALSE(statuses.unchanged());
  }
}

}  // namespace
