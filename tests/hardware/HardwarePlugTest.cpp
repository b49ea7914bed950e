// Hot-plug: a configured vendor's device that comes or goes, and a change
// of the hardware settings, make an open session not current.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <functional>
#include <thread>

#include "hardware/HardwareRoot.h"
#include "support/MockHardware.h"
#include "sysapi/InstalledSession.h"

namespace {

using zutest::InstalledSession;
using zutest::MockPci;
using zutest::MockUsb;

class HardwarePlug : public ::testing::Test {
 protected:
  void SetUp() override {
    ZU_REQUIRE_UMOCKDEV();
    board = hardware.add(MockPci{"pci0000:00/0000:00:1c.0/0000:04:00.0", 0x1093, 0x7357, 0x1093, 0x1A2B});
  }

  // The session's view and the change must fall in different seconds for
  // the change to count, so each change waits for the next second.
  static void afterTheNextSecond(const std::function<void()>& change) {
    const std::time_t now = std::time(nullptr);
    while (std::time(nullptr) == now) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    change();
  }

  // No time limit of its own: ctest's ends a notification that never comes.
  static void waitUntilNotCurrent(const InstalledSession& session) {
    while (session.isCurrent()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }

  zutest::HardwareRoot root;
  zutest::MockHardware hardware;
  std::string board;
};

TEST_F(HardwarePlug, ADeviceAddedOrRemovedMakesTheSessionNotCurrent) {
  const std::function<void()> changes[] = {
      [&] { hardware.add(MockUsb{"pci0000:00/0000:00:14.0/usb1/1-2", 0x3923, 0x1B01, "S1"}); },
      [&] { hardware.unplug(board); },
  };
  int listed = 1;
  for (const auto& change : changes) {
    InstalledSession session;
    ASSERT_EQ(session.status, 0);
    EXPECT_EQ(session.count, listed);
    EXPECT_TRUE(session.isCurrent());
    afterTheNextSecond(change);
    waitUntilNotCurrent(session);
    listed = InstalledSession().count;
  }
  EXPECT_EQ(listed, 1) << "the USB box is left";
}

TEST_F(HardwarePlug, AChangeOfEachSettingsFileMakesTheSessionNotCurrent) {
  const std::function<void()> changes[] = {
      [&] { root.hardware("pci_vendors = 1093\n"); },
      [&] { root.chassis("chassis1_slot2 = bridge 0000:00:1c.0\n"); },
      [&] { root.aliases("DMM = pci 0000:04:00.0\n"); },
      [&] { std::filesystem::remove(root / "system/zusysapi/chassis.ini"); },
  };
  for (const auto& change : changes) {
    InstalledSession session;
    ASSERT_EQ(session.status, 0);
    EXPECT_TRUE(session.isCurrent());
    afterTheNextSecond(change);
    waitUntilNotCurrent(session);
  }
  InstalledSession session;
  ASSERT_EQ(session.count, 1);
  EXPECT_EQ(session.text(0, ZUVARNOK_ATTR_DEVICE_NAME), "DMM");
}

}  // namespace
