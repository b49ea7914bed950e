// SPDX-License-Identifier: MIT
// chassis.ini and which slot a PCI function is placed in.
#include <gtest/gtest.h>

#include <string>

#include "ChassisMap.h"
#include "ChassisPlacement.h"
#include "ParserCases.h"

namespace zusys {
namespace {

// A PXI Express chassis with an embedded controller in slot 1: slots 2 to 5
// on the chassis switch's downstream ports, 6 and 7 on a PCI segment behind
// a PCI Express to PCI bridge, 8 given by bus and device number.
constexpr const char* kEightSlots =
    "# chassis 1, controller in slot 1\n"
    "chassis1_slot2 = bridge 0000:00:1c.0/00.0/01.0\n"
    "chassis1_slot3 = bridge 0000:00:1c.0/00.0/02.0\n"
    "chassis1_slot4 = bridge pci0000:00/0000:00:1c.0/0000:05:00.0/0000:06:03.0\n"
    "chassis1_slot5 = bridge /sys/devices/pci0000:00/0000:00:1c.0/0000:05:00.0/0000:06:04.0\n"
    "chassis1_slot6 = bridge 0000:00:1c.0/00.0/08.0/00.0 device 15\n"
    "chassis1_slot7 = bridge 0000:00:1c.0/00.0/08.0/00.0 device 14\n"
    "CHASSIS1_SLOT8 = bus 12 device 0\n";

ChassisMap parsed(std::string_view text) { return test::parsedOrFail<ChassisMap>(parseChassisMap, text); }

// Takes the two steps from a sysfs path to a slot: pciChain turns the path into its PCI functions,
// then placeInChassis searches the map with them. No hardware is needed, as paths are plain text
// here.
std::optional<SlotPlace> placeOf(const ChassisMap& map, std::string_view devpath) {
  return placeInChassis(map, pciChain(devpath));
}

// Checks the parsed locations themselves, before any device is placed. Slots stay in the order of
// the text, so index i holds slot i + 2.
TEST(ChassisMap, TheEightSlotExampleGivesEverySlotItsLocation) {
  const ChassisMap map = parsed(kEightSlots);
  // Seven and not eight, because slot 1 holds the controller and has no line.
  ASSERT_EQ(map.slots.size(), 7u);
  // A path is the root port's full address followed by device and function for each step below it:
  // 00.0/01.0 becomes {0, 0}, {1, 0}.
  const PciPath slot2{{0, 0, 0x1c, 0}, {{0, 0}, {1, 0}}};
  EXPECT_EQ(map.slots[0].place, (SlotPlace{1, 2}));
  // Without a device part the location holds nullopt, and the slot then takes whatever device
  // number lies behind its bridge.
  EXPECT_EQ(std::get<BridgeLocation>(map.slots[0].location), (BridgeLocation{slot2, std::nullopt}));
  // The sysfs form keeps only device and function below the root port.
  const PciPath slot4{{0, 0, 0x1c, 0}, {{0, 0}, {3, 0}}};
  // 0000:05:00.0/0000:06:03.0 becomes {0, 0}, {3, 0}. Dropping buses 05 and 06 lets the entry
  // still match after the buses are numbered anew.
  EXPECT_EQ(std::get<BridgeLocation>(map.slots[2].location).bridge, slot4);
  // chassis.ini gives device numbers in decimal while sysfs gives them in hexadecimal: 15 here is
  // the 0f of 0000:0e:0f.0.
  EXPECT_EQ(std::get<BridgeLocation>(map.slots[4].location).device, 15);
  EXPECT_EQ(map.slots[6].place, (SlotPlace{1, 8}));
  // The key of this line is written in capitals and is still accepted. Bus 12 is decimal too, the
  // 0c of 0000:0c:00.2.
  EXPECT_EQ(std::get<BusLocation>(map.slots[6].location), (BusLocation{12, 0}));
}

// Looks up whole sysfs paths in the eight-slot map. A slot's bridge has to lie above the function,
// so a card is found at any depth below it, but the bridge itself is in no slot.
TEST(ChassisMap, EachFunctionGoesToTheNearestSlotOnItsWayUp) {
  const ChassisMap map = parsed(kEightSlots);
  struct Case {
    const char* what;
    const char* devpath;
    std::optional<SlotPlace> place;
  };
  // For the card with its own switch, the way up from 0a:00.0 passes 09:01.0 and 08:00.0 before it
  // meets 06:02.0, the port of slot 3. On the shared segment behind 0d:00.0 the bridge is the same
  // for both slots, so device 0e, 14, decides for slot 7 and 0f, 15, for slot 6; 0d, 13, matches
  // neither and gives no slot.
  const Case cases[] = {
      {"a card directly behind its slot's port",
       "/devices/pci0000:00/0000:00:1c.0/0000:05:00.0/0000:06:01.0/0000:07:00.0", SlotPlace{1, 2}},
      {"its second function", "/devices/pci0000:00/0000:00:1c.0/0000:05:00.0/0000:06:01.0/0000:07:00.1",
       SlotPlace{1, 2}},
      {"the same slot after bus numbers moved",
       "/devices/pci0000:00/0000:00:1c.0/0000:0a:00.0/0000:0b:01.0/0000:0c:00.0", SlotPlace{1, 2}},
      {"a card with a switch of its own",
       "/devices/pci0000:00/0000:00:1c.0/0000:05:00.0/0000:06:02.0/0000:08:00.0/0000:09:01.0/0000:0a:00.0",
       SlotPlace{1, 3}},
      {"a slot given in sysfs form",
       "/devices/pci0000:00/0000:00:1c.0/0000:05:00.0/0000:06:04.0/0000:0b:00.0", SlotPlace{1, 5}},
      {"two slots on one PCI segment, told apart by device number",
       "/devices/pci0000:00/0000:00:1c.0/0000:05:00.0/0000:06:08.0/0000:0d:00.0/0000:0e:0e.0",
       SlotPlace{1, 7}},
      {"the other one",
       "/devices/pci0000:00/0000:00:1c.0/0000:05:00.0/0000:06:08.0/0000:0d:00.0/0000:0e:0f.0",
       SlotPlace{1, 6}},
      {"a device number no slot names",
       "/devices/pci0000:00/0000:00:1c.0/0000:05:00.0/0000:06:08.0/0000:0d:00.0/0000:0e:0d.0",
       std::nullopt},
      {"bus and device number", "/devices/pci0000:00/0000:00:1d.0/0000:0c:00.2", SlotPlace{1, 8}},
      {"below a bus and device number", "/devices/pci0000:00/0000:00:1d.0/0000:0c:00.0/0000:30:00.0",
       SlotPlace{1, 8}},
      {"the bridge of a slot itself is in no slot",
       "/devices/pci0000:00/0000:00:1c.0/0000:05:00.0/0000:06:01.0", std::nullopt},
      {"the controller's own devices", "/devices/pci0000:00/0000:00:1f.3", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(placeOf(map, c.devpath), c.place) << c.what;
}

// Slots may nest: slot 9 of chassis 2 lies below the root port that is slot 1. The bus form counts
// domain * 256 + bus, so one number covers every domain.
TEST(ChassisMap, ANearerSlotWinsOverOneFurtherUpAndBusNumbersCountTheDomain) {
  const ChassisMap map = parsed(
      "chassis2_slot1 = bridge 0000:00:1c.0\n"
      "chassis2_slot9 = bridge 0000:00:1c.0/00.0/05.0\n"
      "chassis3_slot4 = bus 258 device 3\n"
      "chassis3_slot5 = bus 16777217 device 0\n"
      "chassis3_slot6 = bus 4294967295 device 31\n");
  // Both entries match this path. 06:05.0 is closer to the card than 00:1c.0, so slot 9 wins
  // although slot 1 comes first in the text.
  EXPECT_EQ(placeOf(map, "/devices/pci0000:00/0000:00:1c.0/0000:05:00.0/0000:06:05.0/0000:07:00.0"),
            (SlotPlace{2, 9}));
  // Device 06 of the switch is not slot 9's port, so the search goes on up to the root port and
  // ends in slot 1.
  EXPECT_EQ(placeOf(map, "/devices/pci0000:00/0000:00:1c.0/0000:05:00.0/0000:06:06.0/0000:08:00.0"),
            (SlotPlace{2, 1}));
  EXPECT_EQ(placeOf(map, "/devices/pci0001:02/0001:02:03.0"), (SlotPlace{3, 4}))
      << "bus 2 of domain 1 is bus number 258";
  // The same bus and device in domain 0 count as bus number 2, not 258, so the entry of domain 1
  // must not match.
  EXPECT_EQ(placeOf(map, "/devices/pci0000:02/0000:02:03.0"), std::nullopt);
  // A VMD controller's domains start at 10000; the bus form takes every bus
  // number the service reports.
  EXPECT_EQ(placeOf(map, "/devices/pci0000:00/0000:00:0e.0/pci10000:01/10000:01:00.0"), (SlotPlace{3, 5}))
      << "bus 1 of domain 10000 is bus number 16777217";
  // The upper end of the range: 0xffffff * 256 + 0xff is 4294967295, the largest 32-bit value, and
  // 1f is device 31. One more, 4294967296, is a fault in the next test.
  EXPECT_EQ(placeOf(map, "/devices/pciffffff:ff/ffffff:ff:1f.0"), (SlotPlace{3, 6}));
}

// Faults are found in the key's ranges, in the location's form and in repeats. Unlike an alias, a
// bridge path needs its domain, so 00:1c.0 is refused, as is a step with a one-digit device such
// as 1.0.
TEST(ChassisMap, FaultsNameTheLine) {
  // Repeats are judged by value and not by spelling: chassis01_slot2 is chassis1_slot2, and the
  // short and the sysfs form of one bridge are one location, which two slots may not share.
  test::expectFaults(parseChassisMap, {
      {"chassis0_slot2 = bus 1 device 0", 1,
       "expected a key chassis<N>_slot<M> (N from 1 to 65535, M from 1 to 255), got 'chassis0_slot2'"},
      {"\nchassis1_slot256 = bus 1 device 0", 2,
       "expected a key chassis<N>_slot<M> (N from 1 to 65535, M from 1 to 255), got 'chassis1_slot256'"},
      {"slot2 = bus 1 device 0", 1,
       "expected a key chassis<N>_slot<M> (N from 1 to 65535, M from 1 to 255), got 'slot2'"},
      {"chassis1_slot2 = bus 4294967296 device 0", 1,
       "chassis1_slot2 must be 'bridge <PCI path> [device <0-31>]' or 'bus <number> device <0-31>', "
       "got 'bus 4294967296 device 0'"},
      {"chassis1_slot2 = bus 1 device 32", 1,
       "chassis1_slot2 must be 'bridge <PCI path> [device <0-31>]' or 'bus <number> device <0-31>', "
       "got 'bus 1 device 32'"},
      {"chassis1_slot2 = bridge 00:1c.0", 1,
       "chassis1_slot2 must be 'bridge <PCI path> [device <0-31>]' or 'bus <number> device <0-31>', "
       "got 'bridge 00:1c.0'"},
      {"chassis1_slot2 = bridge 0000:00:1c.0/1.0", 1,
       "chassis1_slot2 must be 'bridge <PCI path> [device <0-31>]' or 'bus <number> device <0-31>', "
       "got 'bridge 0000:00:1c.0/1.0'"},
      {"chassis1_slot2 = bridge 0000:00:1c.0 function 1", 1,
       "chassis1_slot2 must be 'bridge <PCI path> [device <0-31>]' or 'bus <number> device <0-31>', "
       "got 'bridge 0000:00:1c.0 function 1'"},
      {"chassis1_slot2 = bus 1 device 0\nchassis01_slot2 = bus 2 device 0", 2, "the same slot as on line 1"},
      {"chassis1_slot2 = bridge 0000:00:1c.0\nchassis1_slot3 = bridge pci0000:00/0000:00:1c.0", 2,
       "the same location as on line 1"},
  });
}

}  // namespace
}  // namespace zusys
