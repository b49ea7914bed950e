// SPDX-License-Identifier: MIT
// The services' and the doctor's lookup of a name's case below the root:
// the exact name, another case (the byte-smallest of several, Unicode
// folding rather than the locale), and a directory that cannot be listed,
// which is an error naming it and the errno rather than an absent name.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/CaseLookup.h"
#include "platform/UnreadablePlace.h"
#include "support/TempRoot.h"

namespace {

namespace fs = std::filesystem;

struct LookupCase {
  const char* name;
  std::vector<std::string> entries;  // directories made in the folder
  std::string looked;
  std::optional<std::string> found;  // the entry resolveEntry gives
};

void PrintTo(const LookupCase& c, std::ostream* out) { *out << c.name; }

class CaseLookup : public ::testing::TestWithParam<LookupCase> {};

TEST_P(CaseLookup, FindsTheEntryTheTargetWould) {
  const LookupCase& c = GetParam();
  zutest::TempRoot folder;
  for (const std::string& entry : c.entries) folder.makeDirectory(entry);
  const std::string dir = folder.path().string();
  const std::optional<std::string> found = zusysq::resolveEntry(dir, c.looked);
  ASSERT_EQ(found.has_value(), c.found.has_value()) << found.value_or("none");
  if (found) {
    EXPECT_EQ(*found, dir + "/" + *c.found);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Names, CaseLookup,
    ::testing::Values(LookupCase{"Exact", {"devices", "DEVICES"}, "devices", "devices"},
                      LookupCase{"OtherCase", {"Devices"}, "DEVICES", "Devices"},
                      // The byte-smallest, whatever order readdir gives.
                      LookupCase{"SmallestOfSeveral", {"dEVICES", "Devices", "DEVICES"}, "devices", "DEVICES"},
                      // Unicode folding, the same in every locale.
                      LookupCase{"BeyondAscii", {"\xC3\x84rger"}, "\xC3\xA4RGER", "\xC3\x84rger"},
                      LookupCase{"None", {"device"}, "devices", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CaseLookupPlaces, ADanglingLinkIsTheExactName) {
  zutest::TempRoot folder;
  fs::create_symlink(folder / "nowhere", folder / "devices");
  EXPECT_EQ(zusysq::resolveEntry(folder.path().string(), "devices"), (folder / "devices").string());
}

TEST(CaseLookupPlaces, OnlyAnAbsentDirectoryHasNoEntries) {
  zutest::TempRoot folder;
  const std::string absent = (folder / "absent").string();
  EXPECT_TRUE(zusysq::entryNames(absent).empty());
  EXPECT_EQ(zusysq::resolveEntry(absent, "devices"), std::nullopt);

  // A file where the directory should be is no absent directory.
  const std::string file = folder.write("file", "x").string();
  try {
    zusysq::findEntryNoCase(file, "devices");
    ADD_FAILURE() << "a file was listed as a directory";
  } catch (const zufile::UnreadablePlace& place) {
    EXPECT_EQ(place.path(), file);
    EXPECT_EQ(place.error(), ENOTDIR);
  }
}

TEST(CaseLookupPlaces, ADirectoryThatCannotBeListedIsNamedWithItsErrno) {
  if (::geteuid() == 0) GTEST_SKIP() << "root lists any directory";
  zutest::TempRoot folder;
  const fs::path locked = folder.makeDirectory("locked");
  ::chmod(locked.c_str(), 0);
  try {
    zusysq::entryNames(locked.string());
    ADD_FAILURE() << "a directory that cannot be listed was listed empty";
  } catch (const zufile::UnreadablePlace& place) {
    EXPECT_EQ(place.path(), locked.string());
    EXPECT_EQ(place.error(), EACCES);
  }
  ::chmod(locked.c_str(), 0700);
}

}  // namespace
