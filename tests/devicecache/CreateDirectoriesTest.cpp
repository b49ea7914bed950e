// SPDX-License-Identifier: MIT
#include "zuslid/utilities/createDirectories.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/TempRoot.h"

namespace {

// Checks that createDirectories turns a path under C:\ZU-RT into directories below ZU_RT_ROOT,
// missing parents included, and reports failure through the status passed in. Each test works in a
// TempRoot; the first two then point ZU_RT_ROOT at a path inside it that does not exist yet.
TEST(CreateDirectories, FromTheFirstMissingParentDown) {
  zutest::TempRoot root;
  const std::filesystem::path missingRoot = root / "not/yet";
  setenv("ZU_RT_ROOT", missingRoot.c_str(), 1);
  zuerr::Status status;
  zuslid::createDirectories("C:\\ZU-RT\\Shared Memory\\slid", status);
  EXPECT_EQ(status.code, 0) << status.contextText();
  EXPECT_TRUE(std::filesystem::is_directory(missingRoot / "Shared Memory/slid"));

  // Everything there: nothing to do, no error.
  zuslid::createDirectories("c:\\zu-rt\\shared memory\\slid", status);
  EXPECT_EQ(status.code, 0);
}

// On this system a backslash in the root's name is a character of it.
TEST(CreateDirectories, ABackslashInTheRootIsPartOfItsName) {
  zutest::TempRoot root;
  const std::filesystem::path literal = root / "a\\b";
  setenv("ZU_RT_ROOT", literal.c_str(), 1);
  zuerr::Status status;
  zuslid::createDirectories("C:\\ZU-RT\\Shared Memory\\slid", status);
  EXPECT_EQ(status.code, 0) << status.contextText();
  EXPECT_TRUE(std::filesystem::is_directory(literal / "Shared Memory/slid"));
  // Read as a separator, the backslash would have made a directory a with b inside it.
  EXPECT_FALSE(std::filesystem::exists(root / "a"));
}

TEST(CreateDirectories, KeepsTheFailure) {
  zutest::TempRoot root;
  std::ofstream(root / "file") << "x";
  // The first path ends at a regular file; the second would have to pass through it, which fails
  // in mkdir.
  const struct {
    const char* path;
    int32_t code;
    const char* desc;
  } cases[] = {
      {"C:\\ZU-RT\\file", -52013, "path exist but not a dir"},
      {"C:\\ZU-RT\\file\\a\\b", -52008, "mkdir failed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    zuerr::Status status;
    zuslid::createDirectories(c.path, status);
    EXPECT_EQ(status.code, c.code);
    EXPECT_NE(std::string(status.contextText()).find(c.desc), std::string::npos);
  }

  // An error already in the status must stop the call before it creates anything.
  zuerr::Status held(-7);
  zuslid::createDirectories("C:\\ZU-RT\\other", held);
  EXPECT_EQ(held.code, -7);
  EXPECT_FALSE(std::filesystem::exists(root / "other"));
}

}  // namespace
