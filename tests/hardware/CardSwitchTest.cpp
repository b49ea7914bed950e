// SPDX-License-Identifier: MIT
// A card with a PCI Express switch of its own: the switch's ports (class
// 0604) carry the card maker's subsystem ids, yet only the instrument
// behind them is a device, and it takes its slot's plain name, in a slot
// of the chassis map and in a slot the firmware numbers.
#include <gtest/gtest.h>

#include <string>

#include "hardware/HardwareRoot.h"
#include "support/MockHardware.h"
#include "sysapi/InstalledSession.h"
#include "zuVarnok.h"

namespace {

using zutest::InstalledSession;
using zutest::MockPci;

constexpr uint32_t kBridge = 0x060400;
constexpr uint32_t kInstrument = 0x118000;

// The card's upstream port at bus/00.0, one downstream port at next/00.0,
// and the instrument below it; every function carries 1c2d:1a2b.
void addCard(zutest::MockHardware& hardware, const std::string& above, const char* upstream,
             const char* downstream, const char* instrument) {
  const std::string up = above + "/" + upstream;
  const std::string down = up + "/" + downstream;
  hardware.add(MockPci{up, 0x1D2E, 0x8747, 0x1C2D, 0x1A2B, "", kBridge});
  hardware.add(MockPci{down, 0x1D2E, 0x8747, 0x1C2D, 0x1A2B, "", kBridge});
  hardware.add(MockPci{down + "/" + instrument, 0x1C2D, 0x7357, 0x1C2D, 0x1A2B, "Card B", kInstrument});
}

class CardSwitch : public ::testing::Test {
 protected:
  void SetUp() override {
    ZU_REQUIRE_UMOCKDEV();
    // Slot 3 of chassis 1 behind the chassis switch; the firmware's slot 9
    // at the root port 00:1d.0, whose address names the card's upstream port.
    root.chassis("chassis1_slot3 = bridge 0000:00:1c.0/00.0/02.0\n");
    hardware.add(MockPci{"pci0000:00/0000:00:1c.0/0000:05:00.0", 0x8086, 0x1234, 0x8086, 0x1, "", kBridge});
    addCard(hardware, "pci0000:00/0000:00:1c.0/0000:05:00.0/0000:06:02.0", "0000:08:00.0", "0000:09:00.0",
            "0000:0a:00.0");
    addCard(hardware, "pci0000:00/0000:00:1d.0", "0000:20:00.0", "0000:21:00.0", "0000:22:00.0");
    hardware.addPhysicalSlot("9", "0000:20:00");
  }

  zutest::HardwareRoot root;
  zutest::MockHardware hardware;
};

TEST_F(CardSwitch, OnlyTheInstrumentIsListedAndItHasItsSlotsPlainName) {
  InstalledSession session;
  ASSERT_EQ(session.status, 0);
  ASSERT_EQ(session.count, 2) << "the switch ports are no devices";
  EXPECT_EQ(session.text(0, ZUVARNOK_ATTR_DEVICE_NAME), "PXI1Slot3");
  EXPECT_EQ(session.number(0, ZUVARNOK_ATTR_SLOT), 3);
  EXPECT_EQ(session.number(0, ZUVARNOK_ATTR_BUS), 0x0A);
  EXPECT_EQ(session.text(1, ZUVARNOK_ATTR_DEVICE_NAME), "PCI0000:22:00.0");
  EXPECT_EQ(session.number(1, ZUVARNOK_ATTR_SLOT), 9) << "the firmware slot of the card's switch";
  EXPECT_EQ(session.number(1, ZUVARNOK_ATTR_BUS), 0x22);
  char resource[64] = {};
  EXPECT_EQ(zuVarnok_GetVISAResourceName("dmm", "PXI1Slot3", sizeof resource, resource), 0)
      << "the slot's plain name opens the instrument";
  EXPECT_EQ(std::string(resource), "PXI10::0::INSTR");
}

TEST_F(CardSwitch, AFirmwareSlotThatNamesOnlyABus) {
  hardware.addPhysicalSlot("11", "0000:21");
  std::filesystem::remove_all(hardware.sysDir() / "bus/pci/slots/9");
  InstalledSession session;
  ASSERT_EQ(session.status, 0);
  ASSERT_EQ(session.count, 2);
  EXPECT_EQ(session.number(1, ZUVARNOK_ATTR_SLOT), 11);
}

}  // namespace
