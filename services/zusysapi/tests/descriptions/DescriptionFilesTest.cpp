// SPDX-License-Identifier: MIT
// The listing of a description folder: "*.ini" in any case, in lessNoCase's
// order of the names (the oracle here), each with its status, whatever the
// names' case and the bytes around the letters.
#include "descriptions/DescriptionFiles.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "NoCase.h"
#include "support/TempRoot.h"

namespace zusys {
namespace {

TEST(DescriptionFiles, ListedInNameOrderIgnoringCaseWithCaseBreakingTies) {
  zutest::TempRoot root;
  const std::vector<std::string> names{"b.ini", "A.ini", "a.ini", "_x.ini", "Z.INI", "[.ini", "ab.ini",
                                       "AB.ini", "a.INI", "\xC3\xA9.ini", "0.ini", "notes.txt"};
  for (const std::string& name : names) std::ofstream(root / name) << name;
  std::vector<std::string> expected;
  for (const std::string& name : names)
    if (endsWithNoCase(name, ".ini")) expected.push_back(name);
  std::sort(expected.begin(), expected.end(), lessNoCase);

  const DescriptionListing listing = listDescriptionDirectory(root.path());
  std::vector<std::string> listed;
  for (const DescriptionFile& file : listing.files) {
    listed.push_back(file.name);
    EXPECT_EQ(listing.pathOf(file), root.path() / file.name);
    EXPECT_TRUE(file.regular) << file.name;
    EXPECT_EQ(file.info.st_size, static_cast<off_t>(file.name.size())) << file.name;
  }
  EXPECT_EQ(listed, expected);
}

// Looking only where it must, the listing leaves what the folder lists as
// a regular file to its reader, and looks at a link (which may lead to
// anything) and at every other kind.
TEST(DescriptionFiles, OnlyWhatIsNotListedAsARegularFileIsLookedAtUnlessAsked) {
  zutest::TempRoot root;
  std::ofstream(root / "plain.ini") << "plain";
  std::filesystem::create_symlink(root / "plain.ini", root / "link.ini");
  ASSERT_EQ(::mkfifo((root / "pipe.ini").c_str(), 0600), 0);
  struct Expected {
    std::string name;
    bool looked;
    bool regular;
  };
  const std::pair<Look, std::vector<Expected>> cases[] = {
      {Look::kEveryFile, {{"link.ini", true, true}, {"pipe.ini", true, false}, {"plain.ini", true, true}}},
      {Look::kUnlessRegular, {{"link.ini", true, true}, {"pipe.ini", true, false}, {"plain.ini", false, true}}},
  };
  for (const auto& [look, expected] : cases) {
    const DescriptionListing listing = listDescriptionDirectory(root.path(), look);
    ASSERT_EQ(listing.files.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
      const DescriptionFile& file = listing.files[i];
      SCOPED_TRACE(file.name);
      EXPECT_EQ(file.name, expected[i].name);
      EXPECT_EQ(file.looked, expected[i].looked);
      EXPECT_EQ(file.regular, expected[i].regular);
      struct stat own {};
      ASSERT_EQ(::lstat((root / file.name).c_str(), &own), 0);
      if (!file.looked) {
        EXPECT_EQ(file.inode, own.st_ino);
      }
    }
  }
}

}  // namespace
}  // namespace zusys
