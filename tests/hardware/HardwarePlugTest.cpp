// SPDX-License-Identifier: MIT
// Hot-plug: a configured vendor's device that comes or goes, and a change
// of the hardware settings, make an open session not current.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "HardwareListening.h"
#include "hardware/HardwareRoot.h"
#include "support/MockHardware.h"
#include "zusysapi.h"
#include "sysapi/InstalledSession.h"

namespace {

using zutest::InstalledSession;
using zutest::MockPci;
using zutest::MockUsb;

class HardwarePlug : public ::testing::Test {
 protected:
  void SetUp() override {
    ZU_REQUIRE_UMOCKDEV();
    board = hardware.add(MockPci{"pci0000:00/0000:00:1c.0/0000:04:00.0", 0x1C2D, 0x7357, 0x1C2D, 0x1A2B});
  }

  // A session whose view comes after every notification of the steps
  // before (a file written is reported once when it appears and once when
  // it is closed, so a late second report may still be on its way).
  static std::unique_ptr<InstalledSession> currentSession() {
    while (true) {
      auto session = std::make_unique<InstalledSession>();
      EXPECT_EQ(session->status, 0);
      if (session->status != 0 || session->isCurrent()) return session;
    }
  }

  // No time limit of its own: ctest's ends a notification that never comes.
  static void waitUntilNotCurrent(const InstalledSession& session) {
    while (session.isCurrent()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }

  // Each change makes a session taken before it not current; the count of
  // devices listed after the last.
  static int afterEach(std::initializer_list<std::function<void()>> changes) {
    int listed = 1;
    for (const auto& change : changes) {
      const auto session = currentSession();
      EXPECT_EQ(session->count, listed);
      change();
      waitUntilNotCurrent(*session);
      listed = InstalledSession().count;
    }
    return listed;
  }

  zutest::HardwareRoot root;
  zutest::MockHardware hardware;
  std::string board;
};

TEST_F(HardwarePlug, ADeviceAddedOrRemovedMakesTheSessionNotCurrent) {
  const int listed = afterEach({
      [&] { hardware.add(MockUsb{"pci0000:00/0000:00:14.0/usb1/1-2", 0x2C3D, 0x1B01, "S1"}); },
      [&] { hardware.unplug(board); },
  });
  EXPECT_EQ(listed, 1) << "the USB box is left";
}

// A test bed without events, as in a container without udevd: the
// fingerprint decides, within its interval.
TEST_F(HardwarePlug, WithoutEventsADeviceThatComesOrGoesMakesTheSessionNotCurrent) {
  if (zusys::hardwareListening().hearsEvents)
    GTEST_SKIP() << "this machine hears udev's events, so no fingerprint is taken";
  std::string card;
  const int listed = afterEach({
      [&] { card = hardware.addWithoutEvent(MockPci{"pci0000:00/0000:00:1d.0/0000:05:00.0", 0x1C2D, 0x7357, 0x1C2D, 0x1A2B}); },
      [&] { hardware.removeWithoutEvent(card); },
  });
  EXPECT_EQ(listed, 1);
}

// Without events, IsConfigurationCurrent looks itself: the first call
// after a change sees it, however soon. Looks are at most one per gap for
// the process, so each change comes a gap after the last call.
TEST_F(HardwarePlug, WithoutEventsTheFirstCallAfterAChangeSeesIt) {
  if (zusys::hardwareListening().hearsEvents)
    GTEST_SKIP() << "this machine hears udev's events, so no fingerprint is taken";
  const auto pauseAGap = [] { std::this_thread::sleep_for(std::chrono::milliseconds(kZuSysCheckGapMs + 1)); };
  std::string card, box;
  const struct {
    const char* what;
    std::function<void()> change;
    bool seen;
  } steps[] = {
      {"a card of a configured vendor", [&] { card = hardware.addWithoutEvent(MockPci{"pci0000:00/0000:00:1d.0/0000:05:00.0", 0x1C2D, 0x7357}); }, true},
      {"another vendor's card", [&] { hardware.addWithoutEvent(MockPci{"pci0000:00/0000:00:1f.3", 0x8086, 0x1234, 0x8086, 0x1}); }, false},
      {"a configured vendor's bridge", [&] { hardware.addWithoutEvent(MockPci{"pci0000:00/0000:00:1d.0/0000:06:00.0", 0x1D2E, 0x8747, 0x1C2D, 0x7357, "", 0x060400}); }, false},
      {"a USB device of a configured vendor", [&] { box = hardware.addWithoutEvent(MockUsb{"pci0000:00/0000:00:14.0/usb1/1-2", 0x2C3D, 0x1B01, "S1"}); }, true},
      {"another vendor's USB device", [&] { hardware.addWithoutEvent(MockUsb{"pci0000:00/0000:00:14.0/usb1/1-3", 0x046D, 0xC077}); }, false},
      {"the card removed", [&] { hardware.removeWithoutEvent(card); }, true},
      {"the USB device removed", [&] { hardware.removeWithoutEvent(box); }, true},
  };
  for (const auto& step : steps) {
    const auto session = currentSession();
    pauseAGap();
    step.change();
    EXPECT_EQ(session->isCurrent(), !step.seen) << step.what;
    pauseAGap();
    EXPECT_EQ(session->isCurrent(), !step.seen) << step.what << ", asked again";
  }
}

// The first question of a process after its first open, over settings
// files older than two seconds: a configured vendor's device that came
// between them makes the session not current, and one of another vendor
// does not.
TEST_F(HardwarePlug, ADeviceAddedBetweenTheOpenAndTheFirstQuestionIsSeen) {
  std::this_thread::sleep_for(std::chrono::milliseconds(2100));
  InstalledSession session;
  ASSERT_EQ(session.status, 0);
  EXPECT_EQ(session.count, 1);
  hardware.add(MockPci{"pci0000:00/0000:00:1f.3", 0x8086, 0x1234, 0x8086, 0x1});
  const bool hearsEvents = zusys::hardwareListening().hearsEvents;
  if (!hearsEvents) {
    EXPECT_TRUE(session.isCurrent()) << "another vendor's card";
  }
  hardware.add(MockUsb{"pci0000:00/0000:00:14.0/usb1/1-2", 0x2C3D, 0x1B01, "S1"});
  if (hearsEvents) {
    waitUntilNotCurrent(session);
  } else {
    EXPECT_FALSE(session.isCurrent());
  }
  EXPECT_EQ(InstalledSession().count, 2);
}

// Threads asking at once share the looks, and each of them sees the change.
TEST_F(HardwarePlug, WithoutEventsThreadsAskingAtOnceAllSeeTheChange) {
  if (zusys::hardwareListening().hearsEvents)
    GTEST_SKIP() << "this machine hears udev's events, so no fingerprint is taken";
  constexpr int kThreads = 4;
  std::vector<std::unique_ptr<InstalledSession>> sessions;
  for (int i = 0; i < kThreads; ++i) sessions.push_back(currentSession());
  std::atomic<int> asking{0};
  std::vector<std::thread> threads;
  for (const auto& session : sessions) {
    threads.emplace_back([&asking, &session] {
      ++asking;
      while (session->isCurrent()) {
      }
    });
  }
  while (asking.load() < kThreads) std::this_thread::yield();
  hardware.addWithoutEvent(MockPci{"pci0000:00/0000:00:1d.0/0000:05:00.0", 0x1C2D, 0x7357});
  // No time limit of its own: ctest's ends a thread that never sees it.
  for (auto& thread : threads) thread.join();
}

TEST_F(HardwarePlug, AChangeOfEachSettingsFileMakesTheSessionNotCurrent) {
  const std::function<void()> changes[] = {
      [&] { root.hardware("pci_vendors = 1c2d\n"); },
      [&] { root.chassis("chassis1_slot2 = bridge 0000:00:1c.0\n"); },
      [&] { root.aliases("DMM = pci 0000:04:00.0\n"); },
      [&] { std::filesystem::remove(root / "system/zusysapi/chassis.ini"); },
  };
  for (const auto& change : changes) {
    const auto session = currentSession();
    change();
    waitUntilNotCurrent(*session);
  }
  InstalledSession session;
  ASSERT_EQ(session.count, 1);
  EXPECT_EQ(session.text(0, ZUVARNOK_ATTR_DEVICE_NAME), "DMM");
}

}  // namespace
