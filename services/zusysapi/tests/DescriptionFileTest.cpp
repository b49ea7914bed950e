// SPDX-License-Identifier: MIT
// The description files: accepted forms, malformed files, where they are.
#include <chrono>
#include <filesystem>
#include <random>
#include <sstream>
#include <thread>

#include "SysApiTestSupport.h"

namespace zusys::test {
namespace {

using Names = std::vector<std::string>;
using namespace std::string_literals;

class ZuSysApiDescriptionFiles : public ::testing::Test {
protected:
  TempRoot root;
  ComRef<ImxSysFramework> framework = instantiate();
};

// A description the library would list: a present device with a product.
std::string listed(const std::string& keys) {
  return "expert = samplex\nis_device = 1\npresent = 1\nproduct_id = 0x1A1\n" + keys;
}

// The keys the library reads for a listed PXI device, on lines 5 to 10 of it.
const std::string kPxiKeys = "name = N\nmodel = M\nserial_number = S\nbus_type = 1\nslot = 2\nbus_number = 3\n";

TEST_F(ZuSysApiDescriptionFiles, MalformedFileIsReportedInOneLineAndSkipped) {
  struct Case {
    std::string text;
    std::string report;  // expected in the line after "bad.ini"
  };
  const Case cases[] = {
      {"expert = samplex\nname = X\nno equals here\n", ":3: expected 'key = value'"},
      {"expert = samplex\n= 5\n", ":2: missing key"},
      {"expert = samplex\ncolour = red\n", ":2: unknown key 'colour'"},
      {"expert = samplex\nslot-number = 1\n", ":2: invalid key"},
      {"expert = samplex\nname = a\nNAME = b\n", ":3: 'name' given twice (first on line 2)"},
      {"expert = samplex\nslot = three\n", ":2: slot must be a signed 32-bit number"},
      {"expert = samplex\nslot = 2147483648\n", ":2: slot must be"},
      {"expert = samplex\nbus_number = 4294967296\n", ":2: bus_number must be"},
      {"expert = samplex\nbus_type = -1\n", ":2: bus_type must be an unsigned"},
      {"expert = samplex\nguid = {1234}\n", ":2: guid must be a GUID"},
      {"expert = samplex\nguid = {0123ABCD-4567-89EF-0123-456789ABCDEG}\n", ":2: guid must be"},
      {"expert = samplex\nname = \xC3\x28\n", ":2: name must be UTF-8 text"},
      {"expert = samplex\nslot = !oops 1\n", ":2: expected '!fail CODE'"},
      {"expert = samplex\nslot = !fail\n", ":2: expected '!fail CODE'"},
      {"expert = samplex\nslot = !fail 0\n", ":2: expected '!fail CODE'"},
      {"expert = samplex\nslot = !fail lots\n", ":2: expected '!fail CODE'"},
      {"expert = a,b\n", ":1: expert must be"},
      {"expert =\n", ":1: expert must be"},
      {"name = lonely\n", ": missing 'expert = <name>'"},
      {"expert = samplex\nname = cut\0short\n"s, ":2: contains a NUL byte"},
      // A device the library lists, without a key the library reads for it.
      {listed("name = N\nserial_number = S\nbus_type = 8\nslot = 1\n"), ": missing 'model', which zuVarnok reads"},
      {listed("alias = \"\"\nmodel = M\nserial_number = S\nbus_type = 8\nslot = 1\n"), ": missing 'name'"},
      {listed("name = N\nmodel = M\nbus_type = 8\nslot = 1\n"), ": missing 'serial_number'"},
      {listed("name = N\nmodel = M\nserial_number = S\n"), ": missing 'bus_type'"},
      {listed("name = N\nmodel = M\nserial_number = S\nbus_type = 10\n"), ": missing 'slot'"},
      {listed("name = N\nmodel = M\nserial_number = S\nbus_type = 1\nslot = 2\n"), ": missing 'bus_number'"},
      // A listed PXI device with a chassis the library refuses.
      {listed(kPxiKeys + "chassis = MXI1\n"), ":11: chassis must be PXI followed by a chassis number other than 0"},
      {listed(kPxiKeys + "chassis = \"PXI0\"\n"), ":11: chassis must be PXI followed by a chassis number other than 0 "
                                                 "(as PXI1), got 'PXI0'"},
      {listed(kPxiKeys + "chassis = PXIx\n"), ":11: chassis must be PXI followed by a chassis number other than 0 "
                                           "(as PXI1), got 'PXIx'"},
      {listed("chassis = pxi2\n" + kPxiKeys), ":5: chassis must be PXI"},
      // The number is read after the first three characters, wherever "PXI" is.
      {listed(kPxiKeys + "chassis = xPXI7\n"), ":11: chassis must be PXI"},
      // A number whose low 32 bits are 0 is chassis 0 to the library.
      {listed(kPxiKeys + "chassis = PXI4294967296\n"), ":11: chassis must be PXI"},
  };
  root.writeDevice("good.ini", device("samplex", "Good"));
  for (const auto& c : cases) {
    root.writeDevice("bad.ini", c.text);
    ::testing::internal::CaptureStderr();
    const Names names = foundNames(*framework);
    const std::string report = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(names, Names{"Good"}) << c.text;
    const std::string file = (root.devicesDir() / "bad.ini").string();
    EXPECT_EQ(report.find("zusysapi: " + file + c.report), 0u) << report;
    EXPECT_NE(report.find("description skipped\n"), std::string::npos) << report;
    EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 1) << report;
  }
}

TEST_F(ZuSysApiDescriptionFiles, KeysTheLibraryNeedsAreAskedOnlyOfDevicesItLists) {
  const std::string complete = "name = Full\nmodel = M\nserial_number = S\nbus_type = 1\nslot = 2\nbus_number = 3\n";
  root.writeDevice("full.ini", listed(complete));
  // Not present, or no product number: the library never reads its keys.
  root.writeDevice("absent.ini", "expert = samplex\nis_device = 1\npresent = 0\nproduct_id = 1\nname = Absent\n");
  root.writeDevice("noproduct.ini", "expert = samplex\nis_device = 1\npresent = 1\nname = NoProduct\n");
  // A failure switch is a deliberate value, not a missing key.
  root.writeDevice("switched.ini", listed("name = Switched\nmodel = !fail 0x80004005\nserial_number = S\n"
                                          "bus_type = 8\nslot = !fail 0x80004005\n"));
  // Bus type 0 has no slot, and an alias names the device without name.
  root.writeDevice("usb.ini", listed("alias = Usb\nmodel = M\nserial_number = S\nbus_type = 0\n"));
  // The library reads the chassis of PXI devices only, and takes an empty
  // or unreadable one, or a number it reads past, as no chassis.
  root.writeDevice("bus8.ini", listed("name = Bus8\nmodel = M\nserial_number = S\nbus_type = 8\nslot = 1\n"
                                      "chassis = MXI1\n"));
  root.writeDevice("absentchassis.ini", "expert = samplex\nis_device = 1\npresent = 0\nproduct_id = 1\nchassis = PXI0\n");
  const std::string pxi = "model = M\nserial_number = S\nbus_type = 1\nslot = 2\nbus_number = 3\n";
  int n = 0;
  for (const char* chassis : {"\"\"", "!fail 0x80004005", "PXI12", "PXI3abc"})
    root.writeDevice("chassis" + std::to_string(++n) + ".ini", listed("name = C\n" + pxi + "chassis = " + chassis + "\n"));
  ::testing::internal::CaptureStderr();
  const size_t found = findAll(*framework).size();
  const std::string report = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(found, 11u);
  EXPECT_EQ(report, "");
}

TEST_F(ZuSysApiDescriptionFiles, ArbitraryTextNeverBreaksTheSearch) {
  const std::string pieces[] = {"expert", "name", "slot", "guid", "bus_type", "alias", " = ", "=",
                                "!fail ", "!", "0x", "-", "7", "4294967296", "{", "}", "\"",
                                "\n", "\r\n", "#", " ", "\xC3", "\xF0\x9D\x84\x9E", "\xFF",
                                "samplex", "0123ABCD-4567-89EF-0123-456789ABCDEF"};
  std::mt19937 random(20261222);
  std::uniform_int_distribution<size_t> piece(0, std::size(pieces) - 1);
  std::uniform_int_distribution<int> length(0, 40);
  for (int file = 0; file < 200; ++file) {
    std::string text;
    for (int n = length(random); n > 0; --n) text += pieces[piece(random)];
    root.writeDevice("f" + std::to_string(file) + ".ini", text);
  }
  ::testing::internal::CaptureStderr();
  EXPECT_LE(findAll(*framework).size(), 200u);
  EXPECT_GE(expertNames(*framework).size(), 5u);
  const std::string report = ::testing::internal::GetCapturedStderr();
  ASSERT_FALSE(report.empty());
  std::istringstream lines(report);
  for (std::string line; std::getline(lines, line);)
    EXPECT_TRUE(line.ends_with("; description skipped")) << line;
}

TEST_F(ZuSysApiDescriptionFiles, CommentsBlanksCaseCrlfAndBomAreAccepted) {
  root.writeDevice("forms.ini",
                   "\xEF\xBB\xBF# a device\r\n"
                   "\r\n"
                   "   # indented comment\n"
                   "EXPERT=samplex\r\n"
                   "\tName   =   Spaced Out  \r\n"
                   "Product_ID = 0X2b0\n");
  ::testing::internal::CaptureStderr();
  auto found = findAll(*framework);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  ASSERT_EQ(found.size(), 1u);
  char16_t* name = nullptr;
  ASSERT_EQ(found[0]->getStringProperty(kZuSysPropName, &name), kZuSysOk);
  EXPECT_EQ(takeText(name), "Spaced Out");
  uint32_t product = 0;
  ASSERT_EQ(found[0]->getUInt32Property(kZuSysPropProductId, &product), kZuSysOk);
  EXPECT_EQ(product, 0x2B0u);
}

TEST_F(ZuSysApiDescriptionFiles, OnlyIniFilesCountInCaseInsensitiveNameOrder) {
  root.writeDevice("b.ini", device("samplex", "b"));
  root.writeDevice("A.ini", device("samplex", "A"));
  root.writeDevice("c.INI", device("samplex", "c"));
  root.writeDevice("notes.txt", "not a description");
  root.writeDevice("d.ini.bak", device("samplex", "backup"));
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(foundNames(*framework), (Names{"A", "b", "c"}));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

TEST_F(ZuSysApiDescriptionFiles, DirectoriesResolveWithoutRegardToCase) {
  writeFile(root.path() / "SYSTEM" / "ZuSysApi" / "Devices" / "x.ini", device("samplex", "X"));
  writeFile(root.path() / "SYSTEM" / "ZuSysApi" / "Service.INI", "find_resources = !fail -5\n");
  ComRef<ImxSysEnumerator> found;
  EXPECT_EQ(framework->findResources(u"//localhost/", 2, nullptr, found.put()), -5);
  std::filesystem::remove(root.path() / "SYSTEM" / "ZuSysApi" / "Service.INI");
  EXPECT_EQ(foundNames(*framework), Names{"X"});
}

TEST_F(ZuSysApiDescriptionFiles, EverySearchReadsTheFilesAfresh) {
  EXPECT_EQ(foundNames(*framework), Names{});
  root.writeDevice("a.ini", device("samplex", "A"));
  EXPECT_EQ(foundNames(*framework), Names{"A"});
  root.writeDevice("a.ini", device("samplex", "A2"));
  EXPECT_EQ(foundNames(*framework), Names{"A2"});
  root.removeDevice("a.ini");
  EXPECT_EQ(foundNames(*framework), Names{});
}

// The experts and the resources of one search come from one listing: a
// findResources right after an enumerateExperts on the same thread
// answers from the files as that call found them; any other search lists
// them afresh.
TEST_F(ZuSysApiDescriptionFiles, ASearchAfterTheExpertsAnswersFromTheirListing) {
  root.writeDevice("a.ini", device("zu-first", "A1"));
  EXPECT_EQ(expertNames(*framework).back(), "zu-first");
  root.writeDevice("a.ini", device("zu-second", "A2"));
  root.writeDevice("b.ini", device("samplex", "B"));
  EXPECT_EQ(foundNames(*framework, u"//localhost/zu-first"), Names{"A1"});
  EXPECT_EQ(foundNames(*framework), (Names{"A2", "B"}));
  // Another thread's experts are no part of this thread's search.
  std::thread([&] { EXPECT_EQ(expertNames(*framework).back(), "zu-second"); }).join();
  root.writeDevice("a.ini", device("zu-third", "A3"));
  EXPECT_EQ(foundNames(*framework), (Names{"A3", "B"}));
}

// Files older than two seconds come from the cache of the last reading;
// a changed one is read again, even when its size and modification time
// are as they were, and files added or removed show at the next search.
TEST_F(ZuSysApiDescriptionFiles, SettledFilesAreReadAgainWhenTheyChange) {
  root.writeDevice("a.ini", device("samplex", "A1"));
  root.writeDevice("b.ini", device("samplex", "B1"));
  root.writeDevice("c.ini", device("samplex", "C1"));
  std::this_thread::sleep_for(std::chrono::milliseconds(3100));
  EXPECT_EQ(foundNames(*framework), (Names{"A1", "B1", "C1"}));  // read, and kept
  EXPECT_EQ(foundNames(*framework), (Names{"A1", "B1", "C1"}));  // from the cache
  const auto a = root.devicesDir() / "a.ini";
  const auto written = std::filesystem::last_write_time(a);
  root.writeDevice("a.ini", device("samplex", "A2"));
  std::filesystem::last_write_time(a, written);  // only the change time tells
  root.writeDevice("c.ini.new", device("samplex", "C2"));
  std::filesystem::rename(root.devicesDir() / "c.ini.new", root.devicesDir() / "c.ini");
  root.writeDevice("d.ini", device("samplex", "D1"));
  EXPECT_EQ(foundNames(*framework), (Names{"A2", "B1", "C2", "D1"}));
  root.removeDevice("a.ini");
  EXPECT_EQ(foundNames(*framework), (Names{"B1", "C2", "D1"}));
}

TEST_F(ZuSysApiDescriptionFiles, DefaultRootServesWhenTheVariableIsUnset) {
  ::unsetenv("ZU_RT_ROOT");
  ComRef<ImxSysFramework> installed = instantiate();
  ASSERT_TRUE(installed);
  // The built-in root is the installed one: devices exactly when it has
  // description files (a build configured with it pointing at the sample
  // tree lists the sample's).
  std::error_code error;
  const bool described = !std::filesystem::is_empty(ZU_RT_DEFAULT_ROOT "/system/zusysapi/devices", error) && !error;
  EXPECT_EQ(!foundNames(*installed).empty(), described) << ZU_RT_DEFAULT_ROOT;
}

}  // namespace
}  // namespace zusys::test
