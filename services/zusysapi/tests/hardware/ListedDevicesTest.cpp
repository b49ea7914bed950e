// SPDX-License-Identifier: MIT
// Which events and looks change the set of listed devices, and so report.
#include <gtest/gtest.h>

#include <vector>

#include "ListedDevices.h"
#include "zusysapi.h"

namespace zusys {
namespace {

DeviceEntry pci(uint16_t vendor, uint64_t inode, bool bridge = false) {
  DeviceEntry entry;
  entry.inode = inode;
  entry.readable = true;
  entry.vendor = vendor;
  entry.subsystemVendor = vendor;
  entry.bridge = bridge;
  return entry;
}

class Listed : public ::testing::Test {
protected:
  Listed() { config.pciVendors = {0x1C2D}; }

  std::vector<uint32_t> take() { return std::exchange(reports, {}); }
  ChangeSource::Report report() {
    return [this](uint32_t change) { reports.push_back(change); };
  }

  HardwareConfig config;
  ListedDevices listed;
  std::vector<uint32_t> reports;
};

TEST_F(Listed, EventsThatLeaveTheSetAsItWasReportNothing) {
  listed.rebase({{"pci 0000:04:00.0", pci(0x1C2D, 7)}, {"pci 0000:00:1f.3", pci(0x8086, 8)}});
  listed.added("pci 0000:04:00.0", pci(0x1C2D, 0), config, report());  // synthetic add
  listed.added("pci 0000:05:00.0", pci(0x8086, 0), config, report());  // another vendor
  listed.added("pci 0000:06:00.0", pci(0x1C2D, 0, true), config, report());  // a bridge
  listed.removed("pci 0000:09:00.0", config, report());                 // never there
  EXPECT_TRUE(take().empty());
  listed.added("pci 0000:0a:00.0", pci(0x1C2D, 0), config, report());
  listed.removed("pci 0000:04:00.0", config, report());
  EXPECT_EQ(take(), (std::vector<uint32_t>{kZuSysChangeAdded, kZuSysChangeRemoved}));
}

TEST_F(Listed, ALookComparesAndADepartingDeviceStaysGone) {
  listed.rebase({{"pci 0000:04:00.0", pci(0x1C2D, 7)}, {"usb 1-2", {}}});
  // Its remove event came while its sysfs entry is still there.
  listed.removed("pci 0000:04:00.0", config, report());
  listed.update({{"pci 0000:04:00.0", pci(0x1C2D, 7)}}, config, report());
  EXPECT_EQ(take(), std::vector<uint32_t>{kZuSysChangeRemoved});
  // Gone from sysfs, then back: a new device.
  listed.update({}, config, report());
  listed.update({{"pci 0000:04:00.0", pci(0x1C2D, 9)}}, config, report());
  EXPECT_EQ(take(), std::vector<uint32_t>{kZuSysChangeAdded});
  // Another device at the same place between two looks; an event's entry
  // takes the inode of the next look without a report.
  listed.added("pci 0000:0b:00.0", pci(0x1C2D, 0), config, report());
  listed.update({{"pci 0000:04:00.0", pci(0x1C2D, 10)}, {"pci 0000:0b:00.0", pci(0x1C2D, 11)}}, config, report());
  EXPECT_EQ(take(), (std::vector<uint32_t>{kZuSysChangeAdded, kZuSysChangeRemoved, kZuSysChangeAdded}));
  // Other vendors come and go unreported; which count is asked of the vendors now.
  listed.update({{"pci 0000:04:00.0", pci(0x1C2D, 10)}, {"pci 0000:0b:00.0", pci(0x1C2D, 11)},
                 {"pci 0000:00:1f.3", pci(0x8086, 12)}},
                config, report());
  EXPECT_TRUE(take().empty());
  config.pciVendors = {0x8086};
  listed.update({{"pci 0000:04:00.0", pci(0x1C2D, 10)}, {"pci 0000:0b:00.0", pci(0x1C2D, 11)}}, config, report());
  EXPECT_EQ(take(), std::vector<uint32_t>{kZuSysChangeRemoved});
}

// A look that met a device before its attributes could be read, and one
// after: the device came then, though its entry is the same.
TEST_F(Listed, ADeviceWhoseAttributesCameLaterIsReportedWhenTheyCan) {
  listed.rebase({});
  DeviceEntry unread;
  unread.inode = 7;
  listed.update({{"pci 0000:04:00.0", unread}}, config, report());
  EXPECT_TRUE(take().empty());
  listed.update({{"pci 0000:04:00.0", pci(0x1C2D, 7)}}, config, report());
  EXPECT_EQ(take(), std::vector<uint32_t>{kZuSysChangeAdded});
  listed.update({{"pci 0000:04:00.0", unread}}, config, report());
  EXPECT_EQ(take(), std::vector<uint32_t>{kZuSysChangeRemoved});
}

}  // namespace
}  // namespace zusys
