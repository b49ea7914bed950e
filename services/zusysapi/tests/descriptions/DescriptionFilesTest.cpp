// SPDX-License-Identifier: MIT
// The listing of a description folder: "*.ini" in any case, in lessNoCase's
// order of the names (the oracle here), each with its status, whatever the
// names' case and the bytes around the letters.
#include "descriptions/DescriptionFiles.h"

#include <gtest/gtest.h>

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

  const std::vector<DescriptionFile> files = listDescriptionFiles(root.path());
  std::vector<std::string> listed;
  for (const DescriptionFile& file : files) {
    listed.push_back(file.name);
    EXPECT_EQ(file.path, root.path() / file.name);
    EXPECT_TRUE(file.regular) << file.name;
    EXPECT_EQ(file.info.st_size, static_cast<off_t>(file.name.size())) << file.name;
  }
  EXPECT_EQ(listed, expected);
}

}  // namespace
}  // namespace zusys
