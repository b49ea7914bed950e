// SPDX-License-Identifier: MIT
// CfqIsCurrentConfigCurrent: current until the file read last changes.
#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "LibraryFixture.h"

namespace {

// Checks when the configuration last read stops counting as current. A test writes a description,
// reads it through the library, changes the file and asks again. The parameterized suite runs that
// sequence once for each Change in its list, and each must flip the answer until the next read.
const char* const kOneDevice = "[device]\nproduct_type = 588\nslot = 2\n";

class Zuicfq32Currentness : public Zuicfq32Test {
 protected:
  bool current() { return CfqIsCurrentConfigCurrent() != 0; }
};

TEST_F(Zuicfq32Currentness, CurrentBeforeAnyReadAndWhileUnchanged) {
  description.write(kOneDevice);
  // Nothing has been read yet, so nothing can be out of date.
  EXPECT_TRUE(current());
  open();
  EXPECT_TRUE(current());
  EXPECT_TRUE(current());
}

TEST_F(Zuicfq32Currentness, AFileCreatedAfterAnEmptyReadIsAChange) {
  // Opening succeeds without a file, and its absence is remembered as the state to compare with.
  open();
  EXPECT_TRUE(current());
  description.write(kOneDevice);
  EXPECT_FALSE(current());
}

TEST_F(Zuicfq32Currentness, FixingAMalformedFileIsAChange) {
  description.write("[device]\nslot = two\n");
  CfqHandle configuration = 0;
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(CfqGetCurrentConfiguration(&configuration), kCfqErrMalformedFile);
  ::testing::internal::GetCapturedStderr();
  // The failed read counts as well: the file is unchanged since then, though it gave no
  // configuration.
  EXPECT_TRUE(current());
  description.replace(kOneDevice);
  EXPECT_FALSE(current());
  EXPECT_EQ(devices(open()).size(), 1u);
  EXPECT_TRUE(current());
}

// One way to alter the file. The name becomes part of the test's name, so it may hold only
// letters, digits and underscores.
struct Change {
  const char* name;
  std::function<void(const DescriptionFile&)> apply;
  friend void PrintTo(const Change& c, std::ostream* os) { *os << ::testing::PrintToString(std::string(c.name)); }
};

class Zuicfq32Change : public Zuicfq32Currentness, public ::testing::WithParamInterface<Change> {};

TEST_P(Zuicfq32Change, MakesTheConfigurationNotCurrentUntilReadAgain) {
  description.write(kOneDevice);
  open();
  GetParam().apply(description);
  EXPECT_FALSE(current());
  CfqHandle configuration = 0;
  // This must succeed for each change, even "Removed", where the file is gone.
  EXPECT_EQ(CfqGetCurrentConfiguration(&configuration), kCfqSuccess);
  EXPECT_TRUE(current());
}

INSTANTIATE_TEST_SUITE_P(
    Changes, Zuicfq32Change,
    ::testing::Values(
        // Same size, inode and modification time, as within one clock tick: only the content tells.
        Change{"RewrittenInPlaceKeepingSizeAndTime",
               [](const DescriptionFile& d) {
                 // The times must be taken before the write, which changes them.
                 struct stat before;
                 ASSERT_EQ(stat(d.path().c_str(), &before), 0);
                 // "slot = 3" is as long as "slot = 2", so the size stays the same.
                 d.write("[device]\nproduct_type = 588\nslot = 3\n");
                 const timespec times[2] = {before.st_atim, before.st_mtim};
                 // Puts the old modification time back, which leaves the content hash to show the
                 // change.
                 ASSERT_EQ(utimensat(AT_FDCWD, d.path().c_str(), times, 0), 0);
               }},
        Change{"ReplacedByRename", [](const DescriptionFile& d) { d.replace(kOneDevice); }},
        Change{"Appended", [](const DescriptionFile& d) { d.write(std::string(kOneDevice) + "bus = 1\n"); }},
        Change{"Removed", [](const DescriptionFile& d) { std::filesystem::remove(d.path()); }},
        Change{"Touched",
               [](const DescriptionFile& d) {
                 // A fixed time in January 1970 differs from the time of the write, while content,
                 // size and inode stay as they were.
                 const timespec times[2] = {{1000000, 0}, {1000000, 0}};
                 ASSERT_EQ(utimensat(AT_FDCWD, d.path().c_str(), times, 0), 0);
               }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
