// SPDX-License-Identifier: MIT
#include "zuslid/DirSearcher.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "../support/TempRoot.h"
#include "platform/CaseLookup.h"
#include "platform/DirectoryListing.h"
#include "platform/SafeFile.h"
#include "zuerr/Codes.h"

namespace {

using zuslid::DirSearcher;

// Checks directory listing and the searches built on it against real files in a temporary root.
// The fixture fills "dir" with names that differ in case, near misses of "*.mir" and one matching
// directory. The listing tests go through listedBothWays, which compares a listing by path with
// one from an open descriptor. The DirSearcher tests then cover the search by target path and the
// native search, with their results for missing places and failed statuses.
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

// A listing by path, and the same listing of the directory opened first:
// both must give the same entries and kinds.
std::vector<zusysq::DirectoryEntry> listedBothWays(const std::string& directory, const char* pattern) {
  std::vector<zusysq::DirectoryEntry> byPath = zusysq::listDirectory(directory, pattern);
  // Opened here and closed by its owner when the function ends; listOpenDirectory only borrows the
  // descriptor.
  const zufile::Descriptor folder(zufile::openRetrying(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  EXPECT_TRUE(folder);
  // Starts at -1 so that a 0 afterwards proves the call has set it.
  int error = -1;
  const std::vector<zusysq::DirectoryEntry> open = zusysq::listOpenDirectory(folder.get(), pattern, &error);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(open.size(), byPath.size());
  // A size mismatch above does not stop the function, so both bounds are needed to stay within the
  // shorter list.
  for (size_t i = 0; i < open.size() && i < byPath.size(); ++i) {
    EXPECT_EQ(open[i].name, byPath[i].name);
    EXPECT_EQ(open[i].isDirectory, byPath[i].isDirectory) << open[i].name;
    EXPECT_EQ(open[i].isRegular, byPath[i].isRegular) << open[i].name;
  }
  return byPath;
}

TEST_F(DirSearcherTest, ListsMatchesInCaseInsensitiveOrderWithDirectories) {
  const std::vector<zusysq::DirectoryEntry> entries = listedBothWays((root / "dir").string(), "*.mir");
  std::vector<std::string> names;
  for (const auto& entry : entries) names.push_back(entry.name);
  // ".mir" matches because the star may stand for nothing, while "mir" has no dot and is left out.
  // "A.mir" and "a.mir" are equal without regard to case, and the capital comes first.
  EXPECT_EQ(names, (std::vector<std::string>{".mir", "A.mir", "a.mir", "b.mir", "C.MIR", "d.Mir"}));
  EXPECT_TRUE(entries.back().isDirectory);
  EXPECT_FALSE(entries.back().isRegular);
  EXPECT_TRUE(entries[1].isRegular);
  EXPECT_FALSE(entries[1].isDirectory);
}

// Links are taken for what they lead to, as stat would; a link leading
// nowhere and a FIFO are neither file nor directory.
// More entries than one read of the listing holds, in either buffer: every
// one is listed, by path, in the open folder and with the folder kept open.
TEST(DirSearcherLarge, AFolderOfManyLongNamesIsListedWhole) {
  zutest::TempRoot root;
  const std::string folder = root.makeDirectory("many").string();
  // The names are 45 to 48 bytes long, so together they take at least 67,500 bytes.
  constexpr int kFiles = 1500;
  for (int i = 0; i < kFiles; ++i) {
    const std::string name = std::string(40, 'n') + std::to_string(i) + ".mir";
    const zufile::Descriptor made(zufile::openRetrying((folder + "/" + name).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600));
    ASSERT_TRUE(made);
  }
  // The pattern is in capitals while the files end in ".mir", so matching has to ignore case here
  // too.
  EXPECT_EQ(listedBothWays(folder, "*.MIR").size(), static_cast<size_t>(kFiles));
  EXPECT_EQ(zusysq::openEntryNames(folder).entries.size(), static_cast<size_t>(kFiles));
}

TEST_F(DirSearcherTest, EntriesAreWhatTheyLeadTo) {
  const std::filesystem::path dir = root / "kinds";
  std::filesystem::create_directories(dir / "folder");
  root.write("kinds/file", "x");
  // Link targets are relative and resolved from the link's own folder, so "file" means kinds/file.
  std::filesystem::create_symlink("file", dir / "to-file");
  std::filesystem::create_symlink("folder", dir / "to-folder");
  std::filesystem::create_symlink("nowhere", dir / "dangling");
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
  const struct {
    const char* name;
    bool isDirectory;
    bool isRegular;
  } expected[] = {
      {"dangling", false, false}, {"file", false, true},     {"folder", true, false},
      {"pipe", false, false},     {"to-file", false, true}, {"to-folder", true, false},
  };
  const std::vector<zusysq::DirectoryEntry> entries = listedBothWays(dir.string(), "*");
  // Asserted, because the loop below indexes expected by the number of entries.
  ASSERT_EQ(entries.size(), std::size(expected));
  for (size_t i = 0; i < entries.size(); ++i) {
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(entries[i].name, expected[i].name);
    EXPECT_EQ(entries[i].isDirectory, expected[i].isDirectory);
    EXPECT_EQ(entries[i].isRegular, expected[i].isRegular);
  }
}

TEST_F(DirSearcherTest, SearchTakesATargetPathAndClearsTheList) {
  DirSearcher searcher;
  std::vector<std::string> names{"stale"};
  zuerr::Status status;
  // The path is in target form and its case differs from the real "dir"; the search still has to
  // find the folder. The old entry "stale" must be gone from the result.
  searcher.search("c:\\zu-rt\\DIR\\", "*.TXT", names, status);
  EXPECT_EQ(names, std::vector<std::string>{"notes.txt"});
  // A missing directory counts as no matches: the list is emptied and the status stays 0.
  searcher.search("C:\\ZU-RT\\missing\\", "*.mir", names, status);
  EXPECT_TRUE(names.empty());
  EXPECT_EQ(status.code, 0);

  zuerr::Status failed(-3);
  names = {"kept"};
  // With an error already in the status the search does nothing, not even clear the list.
  searcher.search("C:\\ZU-RT\\dir\\", "*.mir", names, failed);
  EXPECT_EQ(names, std::vector<std::string>{"kept"});
}

// The native search leaves the directory open for the reads of its files,
// and fails for a place that is there but no directory as the listing did.
TEST_F(DirSearcherTest, ANativeSearchKeepsTheFolderOpenAndKindsOfEntries) {
  DirSearcher searcher;
  std::vector<zusysq::DirectoryEntry> entries;
  zufile::Descriptor folder;
  zuerr::Status status;
  searcher.searchNative((root / "dir").string() + "/", "*.MIR", entries, folder, status);
  ASSERT_EQ(entries.size(), 6u);
  EXPECT_EQ(entries[1].name, "A.mir");
  EXPECT_TRUE(entries[1].isRegular);
  EXPECT_TRUE(entries.back().isDirectory);
  ASSERT_TRUE(folder);
  struct stat info {};
  // A lookup relative to the descriptor succeeds only if the folder is still open. The name lies
  // outside the pattern, so the descriptor gives access to the whole folder.
  EXPECT_EQ(::fstatat(folder.get(), "notes.txt", &info, 0), 0);

  // entries and folder are reused on purpose: a missing place must clear the entries and drop the
  // descriptor of the search before.
  searcher.searchNative((root / "missing").string() + "/", "*.mir", entries, folder, status);
  EXPECT_TRUE(entries.empty());
  EXPECT_FALSE(folder);
  EXPECT_EQ(status.code, 0);

  // The slash makes the path look like a folder although a regular file is there. Unlike a missing
  // place this is an error, and its context has to name the path.
  const std::string file = (root / "dir" / "notes.txt").string() + "/";
  searcher.searchNative(file, "*.mir", entries, folder, status);
  EXPECT_TRUE(entries.empty());
  EXPECT_EQ(status.code, zuerr::codes::kNoRegistrationFiles);
  EXPECT_NE(std::string(status.contextText()).find(file), std::string::npos) << status.contextText();
}

}  // namespace
