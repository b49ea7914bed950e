// SPDX-License-Identifier: MIT
// Hot-plug over mocked uevents: which events the monitor reports.
#include <gtest/gtest.h>
#include <poll.h>

#include <functional>
#include <vector>

#include "HardwareMonitor.h"
#include "support/MockHardware.h"
#include "support/TempRoot.h"
#include "zusysapi.h"

namespace zusys {
namespace {

using zutest::MockPci;
using zutest::MockUsb;

// Each test changes the mocked hardware, waits on the monitor's descriptor and drains the monitor,
// which hands over its reports through a callback. SetUp writes hardware.ini before it builds the
// monitor, so the two vendors are configured from the start. The reports gather in one list that
// no helper clears, so the counts and lists a test expects run from its beginning.
class HardwareMonitorEvents : public ::testing::Test {
protected:
  void SetUp() override {
    ZU_REQUIRE_UMOCKDEV();
    root.write("system/zusysapi/hardware.ini", "pci_vendors = 1c2d\nusb_vendors = 2c3d\n");
    monitor = std::make_unique<HardwareMonitor>(root.path());
    ASSERT_GE(monitor->descriptor(), 0);
  }

  // Runs each step, then reads what has come, so the test bed's queue never
  // fills up.
  void run(std::initializer_list<std::function<void()>> steps) {
    for (const auto& step : steps) {
      step();
      drain(0);
    }
  }

  // The reports, once there are at least count. Events arrive in order, so
  // an event that was not reported before the last one that was never will be.
  std::vector<uint32_t> waitForReports(size_t count) {
    while (reports.size() < count) drain(-1);
    // May hold more than count, as one drain can give several reports; comparing the whole list
    // catches a surplus one.
    return reports;
  }

  // The timeout is poll's: 0 only looks, -1 waits without limit. When poll times out or is
  // interrupted, nothing is read and waitForReports goes round again.
  void drain(int timeout) {
    pollfd fd{monitor->descriptor(), POLLIN, 0};
    if (::poll(&fd, 1, timeout) > 0)
      monitor->drain([this](uint32_t change) { reports.push_back(change); });
  }

  zutest::TempRoot root;
  zutest::MockHardware hardware;
  // Declared after root and hardware, so it is destroyed before them.
  std::unique_ptr<HardwareMonitor> monitor;
  std::vector<uint32_t> reports;
};

TEST_F(HardwareMonitorEvents, OnlyTheConfiguredVendorsDevicesComingAndGoingAreReported) {
  const std::string usbPath = "pci0000:00/0000:00:14.0/usb1/1-2";
  std::string other, board, mouse, usb, interface;
  run({
      [&] { other = hardware.add(MockPci{"pci0000:00/0000:00:1f.3", 0x8086, 0x1234, 0x8086, 0x1}); },
      [&] { board = hardware.add(MockPci{"pci0000:00/0000:00:1c.0/0000:04:00.0", 0x1C2D, 0x7357}); },
      [&] { mouse = hardware.add(MockUsb{"pci0000:00/0000:00:14.0/usb1/1-3", 0x046D, 0xC077}); },
      [&] { usb = hardware.add(MockUsb{usbPath, 0x2C3D, 0x7334, "01A1C0DE"}); },
      [&] { interface = hardware.addUsbInterface(usbPath, "1-2:1.0"); },
      [&] { hardware.uevent(board, "change"); },
      [&] { hardware.uevent(board, "bind"); },
      [&] { hardware.uevent(board, "add"); },  // synthetic, as udevadm trigger sends it
      [&] { hardware.unplug(other); },
      [&] { hardware.unplug(interface); },
      [&] { hardware.unplug(mouse); },
      [&] { hardware.unplug(usb); },
      // By subsystem vendor, as the expert takes it.
      [&] { hardware.add(MockPci{"pci0000:00/0000:00:1c.0/0000:05:00.0", 0x1D2E, 0x9050, 0x1C2D, 0x70D6}); },
  });
  // Added for the board and the USB device, removed for the USB device, added for the card with
  // subsystem vendor 1c2d. The last step is one that must report, so four reports mean the silent
  // steps before it have been passed.
  EXPECT_EQ(waitForReports(4), (std::vector<uint32_t>{kZuSysChangeAdded, kZuSysChangeAdded,
                                                      kZuSysChangeRemoved, kZuSysChangeAdded}));
}

TEST_F(HardwareMonitorEvents, WithoutEventsAFingerprintNoticesTheConfiguredVendorsDevices) {
  if (monitor->listening().hearsEvents)
    GTEST_SKIP() << "this machine hears udev's events, so the monitor takes no fingerprint";
  EXPECT_FALSE(monitor->listening().why.empty());
  hardware.addWithoutEvent(MockPci{"pci0000:00/0000:00:1f.3", 0x8086, 0x1234, 0x8086, 0x1});
  // Its subsystem vendor is a configured one; the class 0x060400, a PCI-to-PCI bridge, is what
  // keeps it out.
  hardware.addWithoutEvent(MockPci{"pci0000:00/0000:00:1c.0/0000:06:00.0", 0x1D2E, 0x8747, 0x1C2D, 0x7357, "", 0x060400});
  const std::string board = hardware.addWithoutEvent(MockPci{"pci0000:00/0000:00:1c.0/0000:04:00.0", 0x1C2D, 0x7357});
  EXPECT_EQ(waitForReports(1), std::vector<uint32_t>{kZuSysChangeAdded}) << "neither the other vendor nor the bridge";
  hardware.removeWithoutEvent(board);
  // The count includes the report already seen, so this waits for one more.
  EXPECT_EQ(waitForReports(2), (std::vector<uint32_t>{kZuSysChangeAdded, kZuSysChangeRemoved}));
}

TEST_F(HardwareMonitorEvents, WithoutEventsACheckSeesAChangeAtOnce) {
  if (monitor->listening().hearsEvents) GTEST_SKIP() << "this machine hears udev's events: a check does nothing";
  // Collects into its own list, so each expectation below covers one check alone. No poll comes
  // first: check must look by itself, not wait for the timer.
  const auto checked = [&] {
    std::vector<uint32_t> found;
    monitor->check([&](uint32_t change) { found.push_back(change); });
    return found;
  };
  const std::string board = hardware.addWithoutEvent(MockPci{"pci0000:00/0000:00:1c.0/0000:04:00.0", 0x1C2D, 0x7357});
  EXPECT_EQ(checked(), std::vector<uint32_t>{kZuSysChangeAdded});
  EXPECT_EQ(checked(), std::vector<uint32_t>{}) << "nothing changed since";
  hardware.addWithoutEvent(MockUsb{"pci0000:00/0000:00:14.0/usb1/1-3", 0x046D, 0xC077});
  EXPECT_EQ(checked(), std::vector<uint32_t>{}) << "another vendor's device";
  hardware.removeWithoutEvent(board);
  EXPECT_EQ(checked(), std::vector<uint32_t>{kZuSysChangeRemoved});
}

// The timer runs only while hardware.ini names vendors; each poll waits
// longer than its interval.
TEST_F(HardwareMonitorEvents, WithoutVendorsTheMonitorNeverWakes) {
  if (monitor->listening().hearsEvents) GTEST_SKIP() << "this machine hears udev's events: no timer";
  // A poll that runs out has outlasted a whole interval, so false means that no timer runs, not
  // that it was not yet due.
  const int longerThanTheInterval = kFingerprintIntervalMs + 100;
  const auto wakes = [&](HardwareMonitor& watched) {
    pollfd fd{watched.descriptor(), POLLIN, 0};
    const bool woke = ::poll(&fd, 1, longerThanTheInterval) > 0;
    // Takes this wake away, so the next phase's poll does not answer for it.
    if (woke) watched.drain([](uint32_t) {});
    return woke;
  };
  zutest::TempRoot bare;
  HardwareMonitor unconfigured(bare.path());
  ASSERT_GE(unconfigured.descriptor(), 0);
  EXPECT_FALSE(wakes(unconfigured)) << "no hardware.ini";

  bare.write("system/zusysapi/hardware.ini", "usb_vendors = 2c3d\n");
  // The monitor is idle here with no timer to wake it, so the new file has to be announced to it.
  unconfigured.othersChanged();
  EXPECT_TRUE(wakes(unconfigured)) << "a vendor configured";

  bare.write("system/zusysapi/hardware.ini", "# none\n");
  unconfigured.othersChanged();
  EXPECT_FALSE(wakes(unconfigured)) << "no vendor any more";
}

// Each phase ends in an event of the other kind than a wrong report would
// be, so a wrong report shows in the list at once.
TEST_F(HardwareMonitorEvents, HardwareIniIsReadForEachEvent) {
  const auto added = kZuSysChangeAdded;
  const auto removed = kZuSysChangeRemoved;
  const std::string board = hardware.add(MockPci{"pci0000:00/0000:00:1c.0/0000:04:00.0", 0x1C2D, 0x7357});
  const std::string other = hardware.add(MockPci{"pci0000:00/0000:00:1f.3", 0x8086, 0x1234, 0x8086, 0x1});
  hardware.unplug(board);
  EXPECT_EQ(waitForReports(2), (std::vector<uint32_t>{added, removed}));

  root.write("system/zusysapi/hardware.ini", "pci_vendors = 8086\n");
  hardware.add(MockPci{"pci0000:00/0000:00:1c.0/0000:05:00.0", 0x1C2D, 0x7357});
  // This device came while its vendor was not configured and went unreported; its removal counts
  // because the vendors are those named now. A wrong report for the card above would be an added
  // one.
  hardware.unplug(other);
  EXPECT_EQ(waitForReports(3), (std::vector<uint32_t>{added, removed, removed}));

  // A faulty file configures no vendor.
  root.write("system/zusysapi/hardware.ini", "pci_vendors = 1c2d\npci_vendors = 1c2d\n");
  ::testing::internal::CaptureStderr();
  const std::string late = hardware.add(MockPci{"pci0000:00/0000:00:1c.0/0000:06:00.0", 0x1C2D, 0x7357});
  // Waits until the faulty file has been used for this event; corrected earlier, the file would
  // let the arrival be reported.
  drain(-1);
  root.write("system/zusysapi/hardware.ini", "pci_vendors = 1c2d\n");
  hardware.unplug(late);
  EXPECT_EQ(waitForReports(4), (std::vector<uint32_t>{added, removed, removed, removed}));
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("hardware.ini:2: 'pci_vendors' given twice"),
            std::string::npos);
}

}  // namespace
}  // namespace zusys
