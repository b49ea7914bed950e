// SPDX-License-Identifier: MIT
// A service that cannot have inotify (no instance, or no watch, left for
// the user): sessions still turn not current at the first
// IsConfigurationCurrent after a description or settings file changes,
// and stay current while nothing does.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "sysapi/InotifyRefusal.h"
#include "sysapi/InstalledSession.h"
#include "sysapi/SysApiRoot.h"
#include "zusysapi.h"

namespace {

using zutest::InotifyRefusal;
using zutest::InstalledSession;

struct Refusal {
  const char* name;
  InotifyRefusal refusal;
  const char* traced;  // what the service says on standard error
};

class UnwatchedDescriptions : public ::testing::TestWithParam<Refusal> {
 protected:
  void SetUp() override {
    root.device("dmm1", zutest::pxiDevice());
    zutest::refuseInotify(GetParam().refusal);
    ::testing::internal::CaptureStderr();
    InstalledSession first;
    traced = ::testing::internal::GetCapturedStderr();
    ASSERT_EQ(first.status, 0);
  }

  // Looks are at most one per gap for the process.
  static void pauseAGap() { std::this_thread::sleep_for(std::chrono::milliseconds(kZuSysCheckGapMs + 1)); }

  zutest::SysApiRoot root;
  std::string traced;
};

TEST_P(UnwatchedDescriptions, TheServiceSaysItLooksInstead) {
  // It sets up its watches at the first question whether a session is current.
  InstalledSession session;
  ASSERT_EQ(session.status, 0);
  ::testing::internal::CaptureStderr();
  EXPECT_TRUE(session.isCurrent());
  traced += ::testing::internal::GetCapturedStderr();
  EXPECT_NE(traced.find(GetParam().traced), std::string::npos) << traced;
  EXPECT_NE(traced.find("looked at each time a session asks whether it is current"), std::string::npos) << traced;
}

TEST_P(UnwatchedDescriptions, TheFirstCallAfterAChangeSeesIt) {
  namespace fs = std::filesystem;
  const fs::path devices = root.path() / "system/zusysapi/devices";
  const struct {
    const char* what;
    std::function<void()> change;
  } changes[] = {
      {"a description added", [&] { root.device("dmm2", zutest::with(zutest::pxiDevice(), {{"alias", "DMM2"}, {"guid", ""}, {"slot", "4"}})); }},
      {"a description rewritten in place", [&] { root.device("dmm2", zutest::with(zutest::pxiDevice(), {{"alias", "DMM3"}, {"guid", ""}, {"slot", "4"}})); }},
      {"a description renamed away", [&] { fs::rename(devices / "dmm2.ini", devices / "dmm2.bak"); }},
      {"a description removed", [&] { fs::remove(devices / "dmm1.ini"); }},
      {"a description added again", [&] { root.device("dmm1", zutest::pxiDevice()); }},
      {"hardware.ini written", [&] { root.write("system/zusysapi/hardware.ini", "pci_vendors = 1c2d\n"); }},
      {"the description directory removed", [&] { fs::remove_all(devices); }},
  };
  for (const auto& step : changes) {
    InstalledSession session;
    ASSERT_EQ(session.status, 0) << step.what;
    pauseAGap();
    EXPECT_TRUE(session.isCurrent()) << "before " << step.what;
    pauseAGap();
    step.change();
    EXPECT_FALSE(session.isCurrent()) << step.what;
  }
}

TEST_P(UnwatchedDescriptions, AnUnchangedTreeStaysCurrent) {
  InstalledSession session;
  ASSERT_EQ(session.status, 0);
  root.write("system/zusysapi/devices/notes.txt", "not a description");
  for (int i = 0; i < 3; ++i) {
    pauseAGap();
    EXPECT_TRUE(session.isCurrent()) << "look " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Refusals, UnwatchedDescriptions,
                         ::testing::Values(Refusal{"NoInstance", InotifyRefusal::kInstance, "(inotify_init1: Too many open files)"},
                                           Refusal{"NoWatch", InotifyRefusal::kWatch, "(inotify_add_watch: No space left on device)"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
