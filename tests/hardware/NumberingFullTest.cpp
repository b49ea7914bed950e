// SPDX-License-Identifier: MIT
// A long run of boards under test plugged one after another into one USB
// port, each with its own serial number, on a root whose device numbering
// has room for 512 identities: the library keeps working past them.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

#include "hardware/HardwareRoot.h"
#include "support/ExtendedErrorInfo.h"
#include "support/MockHardware.h"
#include "sysapi/InstalledSession.h"
#include "zuVarnok.h"

namespace {

using zutest::InstalledSession;
using zutest::MockPci;
using zutest::MockUsb;

constexpr const char* kCard = "PCI0000:04:00.0";
constexpr const char* kPort = "pci0000:00/0000:00:14.0/usb1/1-2";
constexpr int kBoards = 600;
constexpr int kSlots = 512;
constexpr ViInt32 kNumberUnknown = -1;  // 0xFFFFFFFF read as ViInt32

std::string serialOf(int board) {
  char serial[16];
  std::snprintf(serial, sizeof serial, "BRD%05d", board);
  return serial;
}

// The device numbers of the card and of the board in one session.
struct Numbers {
  ViInt32 card = 0;
  ViInt32 board = 0;
};

Numbers openAndRead(const std::string& board) {
  InstalledSession session;
  EXPECT_EQ(session.status, 0);
  EXPECT_EQ(session.count, 2);
  Numbers numbers;
  for (int i = 0; i < session.count; ++i) {
    const std::string name = session.text(i, ZUVARNOK_ATTR_DEVICE_NAME);
    const ViInt32 number = session.number(i, ZUVARNOK_ATTR_DEVICE_NUMBER);
    if (name == kCard) numbers.card = number;
    if (name == "USB2c3d:1b01:" + board) numbers.board = number;
  }
  return numbers;
}

class NumberingFull : public ::testing::Test {
 protected:
  void SetUp() override {
    ZU_REQUIRE_UMOCKDEV();
    hardware.add(MockPci{"pci0000:00/0000:00:1c.0/0000:04:00.0", 0x1C2D, 0x7357, 0x1C2D, 0x1A2B});
  }

  zutest::HardwareRoot root;
  zutest::MockHardware hardware;
};

TEST_F(NumberingFull, SixHundredBoardsOnOnePortLeaveEveryNumberInPlace) {
  ViInt32 card = 0;
  ViInt32 firstBoard = 0;
  std::set<ViInt32> given;
  for (int i = 0; i < kBoards; ++i) {
    const std::string board = hardware.add(MockUsb{kPort, 0x2C3D, 0x1B01, serialOf(i), "Board"});
    const Numbers numbers = openAndRead(serialOf(i));
    hardware.remove(board);
    if (i == 0) {
      card = numbers.card;
      firstBoard = numbers.board;
      given.insert(card);
    }
    ASSERT_EQ(numbers.card, card) << "board " << i;
    // The card holds one slot, the first boards all the others.
    if (i < kSlots - 1) {
      ASSERT_NE(numbers.board, kNumberUnknown) << "board " << i;
      ASSERT_TRUE(given.insert(numbers.board).second) << "board " << i << " got a number given before";
    } else {
      ASSERT_EQ(numbers.board, kNumberUnknown) << "board " << i;
    }
  }
  EXPECT_EQ(given.size(), static_cast<size_t>(kSlots));

  // A known identity keeps its number.
  hardware.add(MockUsb{kPort, 0x2C3D, 0x1B01, serialOf(0), "Board"});
  const Numbers again = openAndRead(serialOf(0));
  EXPECT_EQ(again.board, firstBoard);
  EXPECT_EQ(again.card, card);

  // Nothing failed, and the description says what happened and what resets it.
  const std::string description = zutest::extendedErrorInfo();
  EXPECT_NE(description.find("numbering of this installation is full"), std::string::npos) << description;
  EXPECT_NE(description.find("512"), std::string::npos) << description;
  EXPECT_NE(description.find("zuVarnok_DevMgmtSharedMem"), std::string::npos) << description;
  EXPECT_NE(description.find("starts afresh"), std::string::npos) << description;

  // The doctor, in a process of its own (reading only, without the test
  // bed), while this process holds the numbering.
  const std::string command = "env -u LD_PRELOAD " + std::string(ZU_BUILD_BIN_DIR) + "/zuvarnok doctor 2>&1";
  FILE* doctor = ::popen(command.c_str(), "r");
  ASSERT_NE(doctor, nullptr);
  std::string report;
  char chunk[4096];
  while (const size_t got = std::fread(chunk, 1, sizeof chunk, doctor)) report.append(chunk, got);
  ::pclose(doctor);
  EXPECT_NE(report.find("zuVarnok_DevMgmtSharedMem: warning: the device numbering of this place is full: it holds "
                        "512 of 512 identities"),
            std::string::npos)
      << report;
  EXPECT_NE(report.find("starts afresh when every program that uses zuVarnok on this root has ended"),
            std::string::npos)
      << report;
}

}  // namespace
