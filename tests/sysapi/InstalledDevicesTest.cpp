// SPDX-License-Identifier: MIT
// Installed-devices sessions over the real system configuration service:
// which resources become devices, and with which values.
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "sysapi/SysApiRoot.h"
#include "sysapi/InstalledSession.h"
#include "zuVarnok.h"

namespace {

using ExportedSession = zutest::InstalledSession;
using zutest::DeviceKeys;
using zutest::pxiDevice;
using zutest::with;

// Looks the device up by driver and device name rather than through a session. The check is an
// EXPECT because an ASSERT cannot be used in a function that returns a value; the zeroed buffer
// keeps the returned string defined if the call fails.
std::string resourceName(const char* deviceName, const char* driver = "dmm") {
  char buffer[64] = {};
  EXPECT_EQ(zuVarnok_GetVISAResourceName(driver, deviceName, sizeof buffer, buffer), 0) << deviceName;
  return buffer;
}

// GoogleTest builds a new fixture for each test, so each one starts with a root holding the dmm
// registration and its version file, and adds its own devices before it opens a session.
class InstalledDevices : public ::testing::Test {
 protected:
  zutest::SysApiRoot root;
};

// The baseline for the other tests, which change single keys of pxiDevice(). Class, specific
// driver and driver version come from the dmm registration and its version file; the rest comes
// from the device description, with the chassis text "PXI1" read as 1.
TEST_F(InstalledDevices, APxiDeviceCarriesEveryValueOfTheService) {
  root.device("dmm1", pxiDevice());
  ExportedSession session("dmm");
  ASSERT_EQ(session.status, 0);
  ASSERT_EQ(session.count, 1);
  EXPECT_EQ(session.text(0, ZUVARNOK_ATTR_DEVICE_NAME), "DMM1");
  EXPECT_EQ(session.text(0, ZUVARNOK_ATTR_MODEL_NAME), "Model-100");
  EXPECT_EQ(session.text(0, ZUVARNOK_ATTR_SERIAL_NUMBER), "01A1C0DE");
  EXPECT_EQ(session.text(0, ZUVARNOK_ATTR_IVI_CLASS), "IviDmm");
  EXPECT_EQ(session.text(0, ZUVARNOK_ATTR_SPECIFIC_DRIVER), "dmmDrv");
  EXPECT_EQ(session.text(0, ZUVARNOK_ATTR_DEVICE_GUID), "{6F1C2A10-3B4D-4E5F-8A9B-0C1D2E3F4A51}");
  EXPECT_EQ(session.text(0, ZUVARNOK_ATTR_DRIVER_VERSION), "1.2.3");
  EXPECT_EQ(session.number(0, ZUVARNOK_ATTR_PRODUCT_ID), 0x1A1);
  EXPECT_EQ(session.number(0, ZUVARNOK_ATTR_SLOT), 3);
  EXPECT_EQ(session.number(0, ZUVARNOK_ATTR_CHASSIS), 1);
  EXPECT_EQ(session.number(0, ZUVARNOK_ATTR_BUS), 2);
  EXPECT_EQ(session.number(0, ZUVARNOK_ATTR_SOCKET), 13);
  EXPECT_EQ(session.number(0, ZUVARNOK_ATTR_FUNCTION), 4);
  EXPECT_EQ(session.number(0, ZUVARNOK_ATTR_DEVICE_NUMBER), 1);
  EXPECT_EQ(session.number(0, ZUVARNOK_ATTR_SERVICE_VALUE_1), 7);
  EXPECT_EQ(session.number(0, ZUVARNOK_ATTR_SERVICE_VALUE_2), -2);
  EXPECT_EQ(session.number(0, ZUVARNOK_ATTR_RESERVED_15), 0);
  // Bus 2, socket 13 and function 4 make up the name; slot and chassis play no part in it.
  EXPECT_EQ(resourceName("DMM1"), "PXI2::13::4::INSTR");
}

// Each resource is one the walk passes over without failing.
struct SkippedCase {
  // Also the test name suffix, so it must be unique in the suite and hold only letters, digits and
  // underscores.
  const char* what;
  DeviceKeys device;
};

// GoogleTest finds this overload by argument type and prints the short name in its messages, not
// the raw bytes of the struct.
void PrintTo(const SkippedCase& c, std::ostream* out) { *out << c.what; }

class SkippedResource : public InstalledDevices, public ::testing::WithParamInterface<SkippedCase> {};

// The second device is a valid one with its own alias and GUID. A count of exactly 1 shows both
// that the skipped resource was left out and that it did not stop the walk from taking the other.
TEST_P(SkippedResource, AddsNoDeviceAndRaisesNothing) {
  root.device("skipped", GetParam().device);
  root.device("listed", with(pxiDevice(), {{"alias", "LISTED"}, {"guid", "{00000000-0000-0000-0000-0000000000AA}"}}));
  ExportedSession session("dmm");
  ASSERT_EQ(session.status, 0);
  ASSERT_EQ(session.count, 1);
  EXPECT_EQ(session.text(0, ZUVARNOK_ATTR_DEVICE_NAME), "LISTED");
}

// An empty value leaves the key out of the description, so "noProduct" and "selectionAbsent" test
// a missing property, while "0" and "2" are values the service really returns. Only a selection of
// 1 takes a device.
INSTANTIATE_TEST_SUITE_P(
    Walk, SkippedResource,
    ::testing::Values(SkippedCase{"product0", with(pxiDevice(), {{"product_id", "0"}})},
                      SkippedCase{"noProduct", with(pxiDevice(), {{"product_id", ""}})},
                      // The product number is asked only when the first property is absent.
                      SkippedCase{"product0BesideAProductNumber",
                                  with(pxiDevice(), {{"product_id", "0"}, {"product_number", "0x1A1"}})},
                      SkippedCase{"notSelected", with(pxiDevice(), {{"present", "0"}})},
                      SkippedCase{"selection2", with(pxiDevice(), {{"present", "2"}})},
                      SkippedCase{"selectionAbsent", with(pxiDevice(), {{"present", ""}})},
                      SkippedCase{"notADevice", with(pxiDevice(), {{"is_device", "0"}})},
                      SkippedCase{"otherDriversProduct", with(pxiDevice(), {{"product_id", "0x999"}})},
                      // A failing property read is no failure when the device is never taken.
                      SkippedCase{"notSelectedWithBadModel",
                                  with(pxiDevice(), {{"present", "0"}, {"model", "!fail 0x80004005"}})}),
    [](const auto& info) { return std::string(info.param.what); });

// With product_id left out of the description, product_number is read instead. The case above with
// product_id 0 shows that a present but zero value does not lead to this fallback.
TEST_F(InstalledDevices, ProductNumberIsTheFallbackOfProductId) {
  root.device("dmm1", with(pxiDevice(), {{"product_id", ""}, {"product_number", "0x1A1"}}));
  ExportedSession session("dmm");
  ASSERT_EQ(session.count, 1);
  EXPECT_EQ(session.number(0, ZUVARNOK_ATTR_PRODUCT_ID), 0x1A1);
}

// Both registrations claim product 0x1A1 for dmm, one in a system API section and one in a Samplex
// section. The count of 1 shows that the system API match is used and the Samplex one adds no
// second record.
TEST_F(InstalledDevices, SystemApiRegistrationsComeBeforeSamplexOnes) {
  root.registration("other",
                    "(driverRegistration ((version 1) (namesToMatch (dmm)) (specificDriver sysapiDrv)"
                    " (products ((SystemAPIDevices (experts (samplex) 0x1A1 Model-100))))))\n");
  root.device("dmm1", pxiDevice());
  ExportedSession session("dmm");
  ASSERT_EQ(session.count, 1);
  EXPECT_EQ(session.text(0, ZUVARNOK_ATTR_SPECIFIC_DRIVER), "sysapiDrv");
  // That record names no driver, so its driver version is not set.
  std::string version;
  EXPECT_EQ(session.readText(0, ZUVARNOK_ATTR_DRIVER_VERSION, version), ZUVARNOK_ERROR_DRIVER_VERSION_NOT_SET);
}

// One device gives three records: one from the dmm registration, which lists 0x2B0 too, and two
// from this file, because "dmm" and "DMM" both match the requested driver name.
TEST_F(InstalledDevices, EachMatchingRegistrationGivesARecord) {
  root.registration("twice",
                    "(driverRegistration ((version 1) (namesToMatch (dmm DMM)) (specificDriver twiceDrv)"
                    " (products ((SystemAPIDevices (experts (samplex) 0x2B0 Model-300))))))\n");
  root.device("dmm3", with(pxiDevice(), {{"product_id", "0x2B0"}, {"alias", "DMM3"}}));
  ExportedSession session("dmm");
  ASSERT_EQ(session.count, 3);
  for (ViInt32 i = 0; i < 3; ++i) EXPECT_EQ(session.text(i, ZUVARNOK_ATTR_DEVICE_NAME), "DMM3");
  EXPECT_EQ(session.text(0, ZUVARNOK_ATTR_SPECIFIC_DRIVER), "dmmDrv");
  EXPECT_EQ(session.text(2, ZUVARNOK_ATTR_SPECIFIC_DRIVER), "twiceDrv");
}

// Driver versions belong to the open that read them. The files change while the first session is
// still open; it goes on reporting the old values, and the second session reports the new ones.
TEST_F(InstalledDevices, EachOpenReadsTheVersionOfEachDriverItLists) {
  root.registration("other",
                    "(driverRegistration ((version 1) (namesToMatch (dmm)) (driverName Other)"
                    " (products ((SystemAPIDevices (experts (samplex) 0x2B0 Model-300))))))\n");
  root.device("dmm1", pxiDevice());
  root.device("dmm3", with(pxiDevice(), {{"product_id", "0x2B0"}, {"alias", "DMM3"}}));
  ExportedSession first("dmm");
  ASSERT_EQ(first.count, 3);  // 0x1A1 once, 0x2B0 for dmm and for Other
  root.write("system/shared/zuVarnok/version/dmm.txt", "2.0");
  // The newline is deliberate: the file's text is expected back whole, without trimming.
  root.write("system/shared/zuVarnok/version/Other.txt", "9.9\n");
  ExportedSession second("dmm");
  ASSERT_EQ(second.count, 3);
  // Devices in order: dmm1 by dmm, dmm3 by dmm, dmm3 by Other.
  EXPECT_EQ(first.text(0, ZUVARNOK_ATTR_DRIVER_VERSION), "1.2.3");
  EXPECT_EQ(first.text(1, ZUVARNOK_ATTR_DRIVER_VERSION), "1.2.3");
  std::string none;
  // Uses readText because text() expects status 0 and would fail the test here.
  EXPECT_EQ(first.readText(2, ZUVARNOK_ATTR_DRIVER_VERSION, none), -250204);  // Other had no file then
  EXPECT_EQ(second.text(0, ZUVARNOK_ATTR_DRIVER_VERSION), "2.0");
  EXPECT_EQ(second.text(1, ZUVARNOK_ATTR_DRIVER_VERSION), "2.0");
  EXPECT_EQ(second.text(2, ZUVARNOK_ATTR_DRIVER_VERSION), "9.9\n");
}

TEST_F(InstalledDevices, AnEmptyOrMissingAliasFallsBackToTheName) {
  // The quoted pair is written to the file, so this alias is present but empty; the next device
  // has no alias key at all. Both must end up with the name property.
  root.device("a", with(pxiDevice(), {{"alias", "\"\""}, {"guid", "{00000000-0000-0000-0000-000000000001}"}}));
  root.device("b", with(pxiDevice(), {{"alias", ""}, {"name", "PXI1Slot4"}, {"guid", ""}}));
  ExportedSession session("dmm");
  ASSERT_EQ(session.count, 2);
  EXPECT_EQ(session.text(0, ZUVARNOK_ATTR_DEVICE_NAME), "PXI1Slot3");
  EXPECT_EQ(session.text(1, ZUVARNOK_ATTR_DEVICE_NAME), "PXI1Slot4");
}

// Product 0x7357 is 29527, which has a fixed model name, so neither the service's "Anything" nor
// the registration's Model-210 is reported. Product 0x2B0 has none and keeps the service's text,
// not the registration's Model-300.
TEST_F(InstalledDevices, ModelOverrideFixesOnlyItsProducts) {
  root.device("a", with(pxiDevice(), {{"product_id", "0x7357"},
                                      {"model", "Anything"},
                                      {"guid", "{00000000-0000-0000-0000-000000000001}"}}));
  root.device("b", with(pxiDevice(), {{"product_id", "0x2B0"}, {"model", "Model-300 rev B"}}));
  ExportedSession session("dmm");
  ASSERT_EQ(session.count, 2);
  EXPECT_EQ(session.text(0, ZUVARNOK_ATTR_MODEL_NAME), "PXI-M210");
  EXPECT_EQ(session.text(1, ZUVARNOK_ATTR_MODEL_NAME), "Model-300 rev B");
}

// One registration and one device are built for each case, all opened in a single session. The
// registered name "Registered" and the service's "Reported N" differ from the fixed names, so each
// result shows where its text came from.
TEST(SysApiModels, FixedModelNamesByProductNumber) {
  struct Case {
    unsigned product;
    const char* listed;
  };
  const std::vector<Case> cases = {
      {9376, "PCI-M210"},   {11712, "PCI-M330"}, {11728, "PXI-M330"}, {28886, "PXI-M350"},
      {28938, "PXI-M340"},  {29348, "PCIe-M210"}, {29492, "USB-M210"}, {29527, "PXI-M210"},
      {29528, "Reported 8"},  // next to the table: the service's text
  };
  // Leaves out the dmm registration, so the products listed below are the only ones registered.
  zutest::SysApiRoot root(false);
  std::string products;
  for (size_t i = 0; i < cases.size(); ++i) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%X", cases[i].product);
    products += std::string(hex) + " Registered ";
    // The checks below expect device i at index i. The names d0 to d8 sort as text in case order;
    // a tenth and eleventh case would bring d10, which sorts before d2. The devices share one GUID
    // and are still all listed.
    root.device("d" + std::to_string(i), with(pxiDevice(), {{"product_id", hex},
                                                            {"model", "Reported " + std::to_string(i)},
                                                            {"alias", "D" + std::to_string(i)}}));
  }
  root.registration("models", "(driverRegistration ((version 1) (namesToMatch (models))"
                              " (products ((SystemAPIDevices (experts (samplex) " + products + "))))))\n");
  ExportedSession session("models");
  ASSERT_EQ(session.status, 0);
  ASSERT_EQ(session.count, static_cast<ViInt32>(cases.size()));
  for (size_t i = 0; i < cases.size(); ++i) {
    const ViInt32 index = static_cast<ViInt32>(i);
    EXPECT_EQ(session.text(index, ZUVARNOK_ATTR_DEVICE_NAME), "D" + std::to_string(i));
    EXPECT_EQ(session.text(index, ZUVARNOK_ATTR_MODEL_NAME), cases[i].listed) << "product " << cases[i].product;
  }
}

// One chassis text and the number it must give. A missing, empty or failing property gives -1, not
// 0, which is what a device without a PXI location reports.
struct ChassisCase {
  const char* what;
  const char* chassis;  // "" leaves the property out
  ViInt32 number;
};

void PrintTo(const ChassisCase& c, std::ostream* out) { *out << c.what; }

class ChassisText : public InstalledDevices, public ::testing::WithParamInterface<ChassisCase> {};

// The count is checked first: a chassis that cannot be read must not cost the device its place in
// the list.
TEST_P(ChassisText, GivesTheChassisNumber) {
  root.device("dmm1", with(pxiDevice(), {{"chassis", GetParam().chassis}}));
  ExportedSession session("dmm");
  ASSERT_EQ(session.count, 1);
  EXPECT_EQ(session.number(0, ZUVARNOK_ATTR_CHASSIS), GetParam().number);
}

// PXI12 shows that the number may have more than one digit. The quoted pair is a present but empty
// text, whereas the plain empty string removes the key.
INSTANTIATE_TEST_SUITE_P(Pxi, ChassisText,
                         ::testing::Values(ChassisCase{"PXI3", "PXI3", 3}, ChassisCase{"PXI12", "PXI12", 12},
                                           ChassisCase{"empty", "\"\"", -1}, ChassisCase{"absent", "", -1},
                                           ChassisCase{"unreadable", "!fail 0x80004005", -1}),
                         [](const auto& info) { return std::string(info.param.what); });

// The descriptions still carry bus, socket and function values, yet these attributes read 0 for
// bus type 8 and only the slot is taken over. Device c has another bus number to show that the
// ignored value does not affect device numbering either: b and c both get device number 2.
TEST_F(InstalledDevices, BusType8HasASlotButNoPxiLocation) {
  const DeviceKeys bus8 = with(pxiDevice(), {{"bus_type", "8"}, {"slot", "2"}, {"chassis", "MXI1"}});
  root.device("a", with(bus8, {{"alias", "A"}}));
  root.device("b", with(bus8, {{"alias", "B"}, {"guid", ""}}));
  root.device("c", with(bus8, {{"alias", "C"}, {"guid", ""}, {"bus_number", "9"}}));
  ExportedSession session("dmm");
  ASSERT_EQ(session.count, 3);
  for (ViInt32 i = 0; i < 3; ++i) {
    EXPECT_EQ(session.number(i, ZUVARNOK_ATTR_SLOT), 2);
    for (ViInt32 id : {ZUVARNOK_ATTR_CHASSIS, ZUVARNOK_ATTR_BUS, ZUVARNOK_ATTR_SOCKET, ZUVARNOK_ATTR_FUNCTION}) {
      EXPECT_EQ(session.number(i, id), 0) << "device " << i << ", attribute " << id;
    }
  }
  // The GUID numbers the first; the other two share the location 0, 0, 0.
  EXPECT_EQ(session.number(0, ZUVARNOK_ATTR_DEVICE_NUMBER), 1);
  EXPECT_EQ(session.number(1, ZUVARNOK_ATTR_DEVICE_NUMBER), 2);
  EXPECT_EQ(session.number(2, ZUVARNOK_ATTR_DEVICE_NUMBER), 2);
  // A device without a GUID reports the all-zero one as its text.
  EXPECT_EQ(session.text(1, ZUVARNOK_ATTR_DEVICE_GUID), "{00000000-0000-0000-0000-000000000000}");
}

// The slot property is set to fail, yet the device is listed with slot 0, so an unreadable slot
// does no harm on this bus type.
TEST_F(InstalledDevices, OtherBusTypesKeepEveryLocationAtZero) {
  root.device("usb", with(pxiDevice(), {{"bus_type", "3"}, {"slot", "!fail 0x80004005"}}));
  ExportedSession session("dmm");
  ASSERT_EQ(session.count, 1);
  for (ViInt32 id : {ZUVARNOK_ATTR_SLOT, ZUVARNOK_ATTR_CHASSIS, ZUVARNOK_ATTR_BUS, ZUVARNOK_ATTR_SOCKET}) {
    EXPECT_EQ(session.number(0, id), 0) << id;
  }
}

// Both keys are left out and read as -1. The socket appears in the resource name as a signed
// number, and the function part is dropped: "PXI2::-1::INSTR" against "PXI2::13::4::INSTR" in the
// baseline.
TEST_F(InstalledDevices, AbsentSocketAndFunctionPrintAsMinusOne) {
  root.device("dmm1", with(pxiDevice(), {{"socket_number", ""}, {"function_number", ""}, {"guid", ""}}));
  ExportedSession session("dmm");
  ASSERT_EQ(session.count, 1);
  EXPECT_EQ(session.number(0, ZUVARNOK_ATTR_SOCKET), -1);
  EXPECT_EQ(session.number(0, ZUVARNOK_ATTR_FUNCTION), -1);
  EXPECT_EQ(session.number(0, ZUVARNOK_ATTR_DEVICE_NUMBER), 1);
  EXPECT_EQ(resourceName("DMM1"), "PXI2::-1::INSTR");
}

// One value is absent and the other fails to read; both give -1, which is all bits set in a
// ViInt32, and the device stays in the list.
TEST_F(InstalledDevices, UnreadableServiceValuesAreAllOnes) {
  root.device("dmm1", with(pxiDevice(), {{"extra_value_1", ""}, {"extra_value_2", "!fail 0x80004005"}}));
  ExportedSession session("dmm");
  ASSERT_EQ(session.count, 1);
  EXPECT_EQ(session.number(0, ZUVARNOK_ATTR_SERVICE_VALUE_1), -1);
  EXPECT_EQ(session.number(0, ZUVARNOK_ATTR_SERVICE_VALUE_2), -1);
}

// A selection read that succeeds with 1 but writes nothing leaves the
// previous resource's flag in place.
TEST_F(InstalledDevices, ASelectionWithoutValueKeepsThePreviousFlag) {
  // This device must come before b in the walk: its selection of 1 is the flag that b then
  // inherits.
  root.device("a", with(pxiDevice(), {{"alias", "FIRST"}}));
  root.device("b", with(pxiDevice(), {{"alias", "CARRIED"}, {"present", "!fail 1"}, {"guid", ""}}));
  ExportedSession session("dmm");
  ASSERT_EQ(session.count, 2);
  EXPECT_EQ(session.text(1, ZUVARNOK_ATTR_DEVICE_NAME), "CARRIED");
}

// The counterpart of the test above: with no earlier resource to inherit from, the flag starts as
// not selected. The device is passed over and the open still succeeds.
TEST_F(InstalledDevices, ASelectionWithoutValueOnTheFirstResourceIsNotTaken) {
  root.device("a", with(pxiDevice(), {{"present", "!fail 1"}}));
  ExportedSession session("dmm");
  ASSERT_EQ(session.status, 0);
  EXPECT_EQ(session.count, 0);
}

// A way for the search to end early without an error, with the number of devices the session must
// still hold.
struct QuietEnd {
  const char* what;
  const char* switches;
  ViInt32 count;
};

void PrintTo(const QuietEnd& c, std::ostream* out) { *out << c.what; }

class SearchEnd : public InstalledDevices, public ::testing::WithParamInterface<QuietEnd> {};

// Positive results are not failures: 1 means nothing more, and any other
// warning still gives a session.
TEST_P(SearchEnd, SucceedsWithTheDevicesFoundSoFar) {
  // Without the switches both devices would be listed, so a count of 0 or 1 tells how far the walk
  // came. The switches must be written before the session opens, since the search runs during the
  // open.
  root.device("a", pxiDevice());
  root.device("b", with(pxiDevice(), {{"guid", ""}}));
  root.switches(GetParam().switches);
  ExportedSession session("dmm");
  ASSERT_EQ(session.status, 0);
  EXPECT_EQ(session.count, GetParam().count);
}

// With next_fail_after = 1 the first device is still handed out and the code comes on the
// following step, hence a count of 1. Without it the first step already ends the walk and the
// count is 0.
INSTANTIATE_TEST_SUITE_P(
    Walk, SearchEnd,
    ::testing::Values(QuietEnd{"nothingMoreAtOnce", "next = !fail 1\n", 0},
                      QuietEnd{"nothingMoreAfterOne", "next = !fail 1\nnext_fail_after = 1\n", 1},
                      QuietEnd{"warningAfterOne", "next = !fail 2\nnext_fail_after = 1\n", 1},
                      QuietEnd{"warningFromTheSearch", "find_resources = !fail 3\n", 0}),
    [](const auto& info) { return std::string(info.param.what); });

// The service's texts reach the caller as UTF-8, whether all ASCII or not.
TEST_F(InstalledDevices, TextsInAndOutsideAsciiKeepEveryCharacter) {
  // The literal is split before the "e" because it is a hex digit and would otherwise be read as
  // part of the \x9F escape. The text mixes two-byte characters with a four-byte one, which takes
  // a surrogate pair in UTF-16.
  root.device("a", with(pxiDevice(), {{"alias", "Gr\xC3\xBC\xC3\x9F" "e \xF0\x9F\x93\x9F"}, {"serial_number", "plain-7"}}));
  ExportedSession session("dmm");
  ASSERT_EQ(session.count, 1);
  EXPECT_EQ(session.text(0, ZUVARNOK_ATTR_DEVICE_NAME), "Gr\xC3\xBC\xC3\x9F" "e \xF0\x9F\x93\x9F");
  EXPECT_EQ(session.text(0, ZUVARNOK_ATTR_SERIAL_NUMBER), "plain-7");
}

// The device can be listed only if its expert name survives the conversion on the way to the
// search, so the count alone is enough to check.
TEST_F(InstalledDevices, AnExpertNameOutsideAsciiIsSearchedToo) {
  root.device("a", with(pxiDevice(), {{"expert", "zürich"}}));
  ExportedSession session("dmm");
  ASSERT_EQ(session.count, 1);
}

// The service-section flags cover every registration file, so these roots
// hold only a traditional DAQ driver.
class WithoutServiceSections : public ::testing::Test {
 protected:
  // The device's product 0x1A1 is registered, but only in a traditional DAQ section. The root is
  // built with false because the dmm registration has service sections, which would turn the
  // search on for the daq driver too.
  void SetUp() override {
    root.registration("daq",
                      "(driverRegistration ((version 1) (namesToMatch (daq))"
                      " (products ((TraditionalDAQDevices (0x1A1 Model-100))))))\n");
    root.device("a", pxiDevice());
  }
  zutest::SysApiRoot root{false};
};

// The switch would make a search fail. Status 0 together with a count of 0, although a device is
// on disk, shows that the search was left out.
TEST_F(WithoutServiceSections, NoSearchIsMade) {
  root.switches("find_resources = !fail 0x80004005\n");
  ExportedSession session("daq");
  ASSERT_EQ(session.status, 0);
  EXPECT_EQ(session.count, 0);
}

// Here the open fails although it would not search, so the framework is created regardless. The
// switch acts only when the open really instantiates, and an open that finds the process's
// framework already made does not.
TEST_F(WithoutServiceSections, TheFrameworkIsStillMade) {
  root.switches("instantiate = !fail 0x80004005\n");
  ExportedSession session("daq");
  EXPECT_EQ(session.status, ZUVARNOK_ERROR_SOFTWARE_FAULT);
}

}  // namespace
