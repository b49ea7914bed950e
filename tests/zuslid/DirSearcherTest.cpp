// SPDX-License-Identifier: MIT
#include "zuslid/DirSearcher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/TempRoot.h"
#include "platform/DirectoryListing.h"

namespace {

using zuslid::DirSearcher;

class DirSearcherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"b.mir", "a.mir", "C.MIR", "A.mir", "notes.txt", "mir", ".mir"}) {
      root.write(std::string("dir/") + name, "x");
    }
    root.makeDirectory("dir/d.Mir");
  }
  zutest::TempRoot root;
};

TEST_F(DirSearcherTest, ListsMatchesInCaseInsensitiveOrderWithDirectories) {
  const std::vector<zusysq::DirectoryEntry> entries = zusysq::listDirectory((root / "dir").string(), "*.mir");
  std::vector<std::string> names;
  for (const auto& entry : entries) names.push_back(entry.name);
  EXPECT_EQ(names, (std::vector<std::string>{".mir", "A.mir", "a.mir", "b.mir", "C.MIR", "d.Mir"}));
  EXPECT_TRUE(entries.back().isDirectory);
  EXPECT_FALSE(entries.back().isRegular);
  EXPECT_TRUE(entries[1].isRegular);
  EXPECT_FALSE(entries[1].isDirectory);
}

TEST_F(DirSearcherTest, SearchTakesATargetPathAndClearsTheList) {
  DirSearcher searcher;
  std::vector<std::string> names{"stale"};
  zuerr::Status status;
  searcher.search("c:\\zu-rt\\DIR\\", "*.TXT", names, status);
  EXPECT_EQ(names, std::vector<std::string>{"notes.txt"});
  searcher.search("C:\\ZU-RT\\missing\\", "*.mir", names, status);
  EXPECT_TRUE(names.empty());
  EXPECT_EQ(status.code, 0);

  zuerr::Status failed(-3);
  names = {"kept"};
  searcher.search("C:\\ZU-RT\\dir\\", "*.mir", names, failed);
  EXPECT_EQ(names, std::vector<std::string>{"kept"});
}

}  // namespace
