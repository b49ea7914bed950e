// SPDX-License-Identifier: MIT
// Traditional DAQ devices of installed-devices sessions, through the
// exported functions, with the real configuration query library.
#include <gtest/gtest.h>

#include <latch>
#include <thread>

#include <ostream>
#include <string>
#include <vector>

#include "support/TempRoot.h"
#include "tdaq/DaqRoot.h"
#include "sysapi/InstalledSession.h"
#include "zuVarnok.h"

namespace {

using tdaqtest::daqDevice;
using zutest::InstalledSession;
using tdaqtest::kDriver;

// The status of a session that could not open because a traditional DAQ step failed, as opposed to
// the cases below that open with nothing listed.
constexpr ViStatus kTraditionalDaqFailure = -50300;

// Expected attributes of one device. The deviceNumber is what the session assigns, not the number
// in the name: DAQ::12 is expected to have 3.
struct ListedDaq {
  const char* name;
  const char* model;
  const char* serial;
  ViInt32 slot, bus, socket, product, deviceNumber;
};

// tests/fixtures/tdaq/listing: DAQ::5 is not selected and DAQ::7 is
// registered for another driver only.
constexpr ListedDaq kListed[] = {
    {"DAQ::1", "PXI-K40", "1A2B3C4", 3, 2, 11, 0x24C, 1},
    {"DAQ::2", "PCI-K40", "FFFFFFFF", -1, -1, -1, 0x17F, 2},
    {"DAQ::12", "Custom DAQ 12", "F00DBEEF", 0, 0, 0, 0x300, 3},
};

// The root is a member, so the copied files are in place before the test body opens its first
// session and stay until the body has ended.
class TdaqListing : public ::testing::Test {
 protected:
  void SetUp() override { root.copyFixture("tdaq/listing"); }
  zutest::TempRoot root;
};

TEST_F(TdaqListing, ListsSelectedRegisteredDevicesFirstWithTheirValues) {
  InstalledSession session(kDriver);
  ASSERT_EQ(session.status, 0);
  // Guards the indices 0 to 2 used below. The exact count, which includes the system configuration
  // device, is left to the next test.
  ASSERT_GE(session.count, 3);
  for (ViInt32 i = 0; i < 3; ++i) {
    const ListedDaq& want = kListed[i];
    SCOPED_TRACE(want.name);
    EXPECT_EQ(session.text(i, ZUVARNOK_ATTR_DEVICE_NAME), want.name);
    EXPECT_EQ(session.text(i, ZUVARNOK_ATTR_MODEL_NAME), want.model);
    EXPECT_EQ(session.text(i, ZUVARNOK_ATTR_SERIAL_NUMBER), want.serial);
    EXPECT_EQ(session.number(i, ZUVARNOK_ATTR_SLOT), want.slot);
    EXPECT_EQ(session.number(i, ZUVARNOK_ATTR_BUS), want.bus);
    EXPECT_EQ(session.number(i, ZUVARNOK_ATTR_SOCKET), want.socket);
    EXPECT_EQ(session.number(i, ZUVARNOK_ATTR_PRODUCT_ID), want.product);
    EXPECT_EQ(session.number(i, ZUVARNOK_ATTR_DEVICE_NUMBER), want.deviceNumber);
    // From here on the values are the same for all three devices, so they are not in the table.
    EXPECT_EQ(session.text(i, ZUVARNOK_ATTR_IVI_CLASS), "IviDaq");
    EXPECT_EQ(session.text(i, ZUVARNOK_ATTR_SPECIFIC_DRIVER), "daqDrv");
    EXPECT_EQ(session.text(i, ZUVARNOK_ATTR_DRIVER_VERSION), "3.1.4");
    EXPECT_EQ(session.text(i, ZUVARNOK_ATTR_DEVICE_GUID), "");
    EXPECT_EQ(session.number(i, ZUVARNOK_ATTR_RESERVED_15), 0);
    // Numeric attributes that these devices have no value for read -1, whereas the GUID is an
    // empty text and the reserved attribute is 0.
    for (const ViInt32 unset : {ZUVARNOK_ATTR_FUNCTION, ZUVARNOK_ATTR_CHASSIS, ZUVARNOK_ATTR_SERVICE_VALUE_1,
                                ZUVARNOK_ATTR_SERVICE_VALUE_2}) {
      EXPECT_EQ(session.number(i, unset), -1) << "attribute " << unset;
    }
  }
}

TEST_F(TdaqListing, SystemConfigurationDevicesFollowWithConsecutiveIndices) {
  InstalledSession session(kDriver);
  ASSERT_EQ(session.status, 0);
  // Three traditional devices take indices 0 to 2, so the system configuration device must come at
  // index 3 without a gap.
  ASSERT_EQ(session.count, 4);
  EXPECT_EQ(session.text(2, ZUVARNOK_ATTR_DEVICE_NAME), "DAQ::12");
  EXPECT_EQ(session.text(3, ZUVARNOK_ATTR_DEVICE_NAME), "DMM1");
  EXPECT_EQ(session.number(3, ZUVARNOK_ATTR_PRODUCT_ID), 0x1A1);
}

TEST_F(TdaqListing, TwoSessionsOpenedAtOnceBothListTheDevices) {
  // Makes both threads open their sessions at about the same time, so that the first use of the
  // library can happen in either.
  std::latch start(2);
  ViInt32 counts[2] = {-1, -1};
  std::string names[2];
  const auto open = [&](int i) {
    start.arrive_and_wait();
    InstalledSession session(kDriver);
    // The session lives only inside the thread, so its results are copied out and checked after
    // the join.
    counts[i] = session.count;
    // Index 2 is read only if it exists. Otherwise the name stays empty and the comparison below
    // reports the session.
    if (session.status == 0 && session.count > 2) names[i] = session.text(2, ZUVARNOK_ATTR_DEVICE_NAME);
  };
  std::thread first(open, 0);
  std::thread second(open, 1);
  first.join();
  second.join();
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(counts[i], 4) << "session " << i;
    EXPECT_EQ(names[i], "DAQ::12") << "session " << i;
  }
}

TEST_F(TdaqListing, ResourceNamesOfTraditionalDevicesComeFromBusAndSocket) {
  struct Case {
    const char* device;
    const char* resource;
  };
  // DAQ::1 has bus 2 and socket 11, which gives PXI2::11::INSTR. DAQ::2 has -1 for both, and these
  // are written into the name as they are, not treated as an error.
  for (const Case& c : {Case{"DAQ::1", "PXI2::11::INSTR"}, Case{"DAQ::2", "PXI-1::-1::INSTR"}}) {
    char resource[64] = {};
    EXPECT_EQ(zuVarnok_GetVISAResourceName(kDriver, c.device, sizeof resource, resource), 0) << c.device;
    EXPECT_STREQ(resource, c.resource);
  }
}

TEST_F(TdaqListing, DeviceNumbersFollowTheKeyNotThePosition) {
  { InstalledSession first(kDriver); ASSERT_EQ(first.status, 0); }
  // The first session has numbered the fixture's devices 1, 2 and 3. This list starts with the key
  // that got 3, then the one that got 1, then an unknown key. Numbering by position would give 1,
  // 2, 3. The number_key lines replace the default that daqDevice would write, such as 0x100C for
  // device 12.
  tdaqtest::writeDaqDevices(root, daqDevice(12, 0x300, "number_key = 0xC00\n") +
                                      daqDevice(1, 0x24C, "number_key = 0x100\n") +
                                      daqDevice(30, 0x17F, "number_key = 0x3000\n"));
  InstalledSession second(kDriver);
  ASSERT_EQ(second.status, 0);
  EXPECT_EQ(second.number(0, ZUVARNOK_ATTR_DEVICE_NUMBER), 3);
  EXPECT_EQ(second.number(1, ZUVARNOK_ATTR_DEVICE_NUMBER), 1);
  // The number 2 is not handed out again although DAQ::2 is gone from the list, so a number never
  // passes to another device.
  EXPECT_GT(second.number(2, ZUVARNOK_ATTR_DEVICE_NUMBER), 3) << "a new key gets a new number";
}

TEST_F(TdaqListing, ConfigurationIsNoLongerCurrentOnceTheDescriptionChanges) {
  InstalledSession session(kDriver);
  ASSERT_EQ(session.status, 0);
  EXPECT_TRUE(session.isCurrent());
  // The session was current just before, so only this rewrite can explain the answer that follows.
  tdaqtest::writeDaqDevices(root, daqDevice(1, 0x24C));
  EXPECT_FALSE(session.isCurrent());
}

TEST(TdaqModels, FixedModelNamesByProductType) {
  struct Case {
    unsigned productType;
    const char* listed;
  };
  // Each device below reports "Reported n" as its model. For the first five product types the
  // fixed name must win over it; 591 has no fixed name, so the sixth device keeps its reported
  // text.
  const std::vector<Case> cases = {
      {367, "PCC-K40"}, {383, "PCI-K40"}, {588, "PXI-K40"}, {589, "BOX-K40"}, {590, "ISA-K40"},
      {591, "Reported 6"},  // next to the table: the library's text
  };
  zutest::TempRoot root;
  std::string products;
  std::string devices;
  for (size_t i = 0; i < cases.size(); ++i) {
    char product[32];
    // The trailing space separates the entries of the product list: 367 becomes "0x16F ". The
    // longest value, eight hex digits, still fits the buffer.
    std::snprintf(product, sizeof product, "0x%X ", cases[i].productType);
    products += product;
    devices += daqDevice(static_cast<unsigned>(i + 1), cases[i].productType,
                         "model = Reported " + std::to_string(i + 1) + "\n");
  }
  tdaqtest::writeRegistration(root, products);
  tdaqtest::writeDaqDevices(root, devices);
  InstalledSession session(kDriver);
  ASSERT_EQ(session.status, 0);
  // The registration also names a system API product, but this root describes no such device, so
  // only the traditional ones are counted.
  ASSERT_EQ(session.count, static_cast<ViInt32>(cases.size()));
  for (size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(session.text(static_cast<ViInt32>(i), ZUVARNOK_ATTR_MODEL_NAME), cases[i].listed)
        << "product type " << cases[i].productType;
  }
}

// Only traditional DAQ sections count, and each name to match that names
// the driver gives one record of the device.
TEST(TdaqRegistrations, EachMatchingTraditionalDaqRecordGivesARecord) {
  zutest::TempRoot root;
  // Both names to match fit daqDrv when case is ignored, so the one registration counts twice.
  // Product 0x300 stands only in the SamplexDevices section, which keeps device 2 off the list.
  root.write("system/shared/zuVarnok/daqDrv.mir",
             "(driverRegistration ((version 1) (namesToMatch (daqDrv DAQDRV)) (specificDriver twice)"
             " (products ((SamplexDevices (0x300 Other)) (TraditionalDAQDevices (0x24C PXI-K40))))))\n");
  tdaqtest::writeDaqDevices(root, daqDevice(1, 0x24C) + daqDevice(2, 0x300));
  InstalledSession session(kDriver);
  ASSERT_EQ(session.status, 0);
  ASSERT_EQ(session.count, 2);
  for (ViInt32 i = 0; i < 2; ++i) {
    EXPECT_EQ(session.text(i, ZUVARNOK_ATTR_DEVICE_NAME), "DAQ::1") << "device " << i;
    EXPECT_EQ(session.text(i, ZUVARNOK_ATTR_SPECIFIC_DRIVER), "twice") << "device " << i;
  }
  // Both records describe the same device with the same number_key, so they share one device
  // number instead of taking two.
  EXPECT_EQ(session.number(0, ZUVARNOK_ATTR_DEVICE_NUMBER), session.number(1, ZUVARNOK_ATTR_DEVICE_NUMBER));
}

TEST(TdaqDeviceList, ExaminesAtMostSixtyFourDevices) {
  zutest::TempRoot root;
  tdaqtest::writeRegistration(root, "0x24C");
  std::string devices;
  // All 70 devices are selected and of the registered type, so only the limit can shorten the
  // list. Devices 65 to 70 are dropped without an error, and the last index, 63, holds DAQ::64.
  for (unsigned number = 1; number <= 70; ++number) devices += daqDevice(number, 0x24C);
  tdaqtest::writeDaqDevices(root, devices);
  InstalledSession session(kDriver);
  ASSERT_EQ(session.status, 0);
  ASSERT_EQ(session.count, 64);
  EXPECT_EQ(session.text(63, ZUVARNOK_ATTR_DEVICE_NAME), "DAQ::64");
}

// Not failures: the session opens and lists no traditional DAQ device.
struct QuietCase {
  const char* name;
  // Tells a missing description file from one that is present; the description is ignored when
  // this is false.
  bool hasFile;
  std::string description;
  friend void PrintTo(const QuietCase& c, std::ostream* os) { *os << c.name; }
};

class TdaqNothingListed : public ::testing::TestWithParam<QuietCase> {};

TEST_P(TdaqNothingListed, SessionOpensWithoutTraditionalDevices) {
  zutest::TempRoot root;
  tdaqtest::writeRegistration(root, "0x24C");
  if (GetParam().hasFile) tdaqtest::writeDaqDevices(root, GetParam().description);
  InstalledSession session(kDriver);
  EXPECT_EQ(session.status, 0);
  EXPECT_EQ(session.count, 0);
}

// Each case spoils one thing in a setup that would otherwise list device 1: 0x24D, for example, is
// one off the registered 0x24C. In the last two cases a good device comes first and is still not
// listed, because the configuration as a whole cannot be had.
INSTANTIATE_TEST_SUITE_P(
    Cases, TdaqNothingListed,
    ::testing::Values(
        QuietCase{"NoDescriptionFile", false, ""},
        QuietCase{"NotSelected", true, daqDevice(1, 0x24C, "selected = 0\n")},
        QuietCase{"NotRegisteredForTheDriver", true, daqDevice(1, 0x24D)},
        QuietCase{"ConfigurationUnavailable", true,
                  daqDevice(1, 0x24C) + "[fail]\nCfqGetCurrentConfiguration = 1\n"},
        QuietCase{"FaultyDescriptionFile", true, daqDevice(1, 0x24C) + "[device]\nslot = three\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TdaqLibraryUse, NoCallIntoTheLibraryWithoutATraditionalDaqSection) {
  zutest::TempRoot root;
  // A device list that fails as soon as anyone asks for it.
  tdaqtest::writeDaqDevices(root, daqDevice(1, 0x24C) + "[fail]\nCfqGetDevices = 1\n");
  // An empty product list leaves the TraditionalDAQDevices section out of the registration
  // altogether.
  tdaqtest::writeRegistration(root, "");
  {
    // The inner scope closes this session before the registration is rewritten for the second one.
    InstalledSession session(kDriver);
    EXPECT_EQ(session.status, 0);
    EXPECT_EQ(session.count, 0);
  }
  tdaqtest::writeRegistration(root, "0x24C");
  InstalledSession session(kDriver);
  // The counterpart of the quiet session above: with the same device file, adding the section is
  // enough to make opening fail. This proves that the prepared failure works and that the first
  // session never asked for the device list.
  EXPECT_EQ(session.status, kTraditionalDaqFailure);
}

}  // namespace
