// SPDX-License-Identifier: MIT
// The service starts watching the description files at the first question
// whether a session is current, not at the open: whatever changed between
// the open and that question makes the session not current, and nothing
// else does. Each case is the first open and first question of its process,
// over files older than the two seconds within which a file's status may
// not tell its writes apart, and then over younger ones.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "sysapi/InstalledSession.h"
#include "sysapi/SysApiRoot.h"

namespace {

namespace fs = std::filesystem;
using zutest::InstalledSession;
using zutest::pxiDevice;
using zutest::with;

bool watcherThreadRuns() {
  for (const auto& task : fs::directory_iterator("/proc/self/task")) {
    std::string name;
    std::getline(std::ifstream(task.path() / "comm"), name);
    if (name == "zusysapi-watch") return true;
  }
  return false;
}

struct Change {
  const char* name;
  std::function<void(const zutest::SysApiRoot&)> make;  // nothing: the tree stays as it is
};

void PrintTo(const Change& change, std::ostream* out) { *out << change.name; }

class FirstQuestion : public ::testing::TestWithParam<Change> {
 protected:
  void SetUp() override {
    root.device("dmm1", pxiDevice());
    root.device("dmm2", with(pxiDevice(), {{"guid", "{6F1C2A10-3B4D-4E5F-8A9B-0C1D2E3F4A52}"}, {"slot", "4"}}));
    // Settled: written more than two seconds before the open.
    std::this_thread::sleep_for(std::chrono::milliseconds(2100));
  }

  zutest::SysApiRoot root;
};

TEST_P(FirstQuestion, SeesWhatChangedSinceTheOpen) {
  InstalledSession session;
  ASSERT_EQ(session.status, 0);
  ASSERT_EQ(session.count, 2);
  EXPECT_FALSE(watcherThreadRuns()) << "the open set up the watching";
  const bool changed = static_cast<bool>(GetParam().make);
  if (changed) GetParam().make(root);
  EXPECT_EQ(session.isCurrent(), !changed);
  EXPECT_TRUE(watcherThreadRuns());
  EXPECT_EQ(session.isCurrent(), !changed) << "the second question";
  InstalledSession fresh;
  ASSERT_EQ(fresh.status, 0);
  EXPECT_TRUE(fresh.isCurrent());
}

const fs::path kDevices = "system/zusysapi/devices";

INSTANTIATE_TEST_SUITE_P(
    Changes, FirstQuestion,
    ::testing::Values(
        Change{"nothing", {}},
        // The same size, so only its times tell.
        Change{"rewrittenInPlace",
               [](const auto& root) { root.device("dmm1", with(pxiDevice(), {{"alias", "DMM9"}})); }},
        Change{"added", [](const auto& root) { root.device("dmm3", with(pxiDevice(), {{"slot", "5"}})); }},
        Change{"removed", [](const auto& root) { fs::remove(root.path() / kDevices / "dmm2.ini"); }},
        Change{"renamedAway",
               [](const auto& root) { fs::rename(root.path() / kDevices / "dmm2.ini", root.path() / kDevices / "dmm2.bak"); }},
        Change{"replaced",
               [](const auto& root) { root.deviceAtOnce("dmm1", with(pxiDevice(), {{"alias", "DMM9"}})); }},
        Change{"directoryRemoved", [](const auto& root) { fs::remove_all(root.path() / kDevices); }},
        Change{"hardwareSettingsWritten",
               [](const auto& root) { root.write("system/zusysapi/hardware.ini", "pci_vendors = 1c2d\n"); }}),
    [](const auto& info) { return std::string(info.param.name); });

// A later open before any question counts what changed before its own view
// for the sessions opened before it, and not for itself.
TEST_F(FirstQuestion, ALaterOpenBetweenTellsTheSessionsApart) {
  InstalledSession first;
  ASSERT_EQ(first.status, 0);
  root.device("dmm3", with(pxiDevice(), {{"slot", "5"}}));
  InstalledSession second;
  ASSERT_EQ(second.status, 0);
  EXPECT_EQ(second.count, 3);
  EXPECT_TRUE(second.isCurrent());
  EXPECT_FALSE(first.isCurrent());
}

// Over a description written within the last two seconds, whose status
// may stay as it is through a rewrite of the same size, the first question
// still sees that rewrite.
TEST(FirstQuestionOfYoungFiles, SeesARewriteThatKeepsTheFilesStatus) {
  zutest::SysApiRoot root;
  root.device("dmm1", pxiDevice());
  InstalledSession session;
  ASSERT_EQ(session.status, 0);
  EXPECT_FALSE(watcherThreadRuns());
  root.device("dmm1", with(pxiDevice(), {{"alias", "DMM9"}}));
  EXPECT_FALSE(session.isCurrent());
  InstalledSession fresh;
  ASSERT_EQ(fresh.status, 0);
  EXPECT_TRUE(fresh.isCurrent());
}

}  // namespace
