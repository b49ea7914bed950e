// SPDX-License-Identifier: MIT
// A receive error of the monitor's socket (ENOBUFS after an overrun) counts
// as a change, and the monitor reads the devices again. The overrun is the
// one thing faked: this program's udev_monitor_receive_device stands before
// libudev's and fails once when told to.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <poll.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <vector>

#include "HardwareMonitor.h"
#include "support/MockHardware.h"
#include "support/TempRoot.h"
#include "zusysapi.h"

namespace {
std::atomic<bool> overrunOnce{false};
}  // namespace

extern "C" udev_device* udev_monitor_receive_device(udev_monitor* monitor) {
  using Receive = udev_device* (*)(udev_monitor*);
  static const auto real = reinterpret_cast<Receive>(::dlsym(RTLD_NEXT, "udev_monitor_receive_device"));
  if (overrunOnce.exchange(false)) {
    errno = ENOBUFS;
    return nullptr;
  }
  return real(monitor);
}

namespace zusys {
namespace {

using zutest::MockPci;
using zutest::MockUsb;

TEST(HardwareMonitorOverrun, ALostEventCountsAsAChangeAndTheDevicesAreReadAgain) {
  ZU_REQUIRE_UMOCKDEV();
  zutest::TempRoot root;
  root.write("system/zusysapi/hardware.ini", "pci_vendors = 1c2d\nusb_vendors = 2c3d\n");
  zutest::MockHardware hardware;
  HardwareMonitor monitor(root.path());
  ASSERT_GE(monitor.descriptor(), 0);
  std::vector<uint32_t> reports;
  const auto waitFor = [&](uint32_t change) {
    while (true) {
      pollfd fd{monitor.descriptor(), POLLIN, 0};
      if (::poll(&fd, 1, -1) > 0) monitor.drain([&](uint32_t c) { reports.push_back(c); });
      for (uint32_t c : reports)
        if (c == change) return;
    }
  };
  const std::string board = hardware.add(MockPci{"pci0000:00/0000:00:1c.0/0000:04:00.0", 0x1C2D, 0x7357});
  waitFor(kZuSysChangeAdded);
  // A card comes while the socket overruns: its event is among the lost.
  const std::string card = hardware.addWithoutEvent(MockPci{"pci0000:00/0000:00:1d.0/0000:05:00.0", 0x1C2D, 0x7357});
  overrunOnce = true;
  hardware.uevent(board, "change");
  reports.clear();
  waitFor(kZuSysChangeRescanned);
  // The card is known now: its late event reports nothing, the next device does.
  hardware.uevent(card, "add");
  hardware.add(MockUsb{"pci0000:00/0000:00:14.0/usb1/1-2", 0x2C3D, 0x7334, "S1"});
  waitFor(kZuSysChangeAdded);
  // (Where no events are heard, the fingerprint may have seen the card
  // before the loss was read.)
  const auto loss = std::find(reports.begin(), reports.end(), kZuSysChangeRescanned);
  ASSERT_NE(loss, reports.end());
  EXPECT_EQ(std::vector<uint32_t>(loss + 1, reports.end()), std::vector<uint32_t>{kZuSysChangeAdded})
      << "only the USB device";
}

}  // namespace
}  // namespace zusys
