// SPDX-License-Identifier: MIT
#include "platform/StandardPaths.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "../support/ContextText.h"
#include "../support/TempRoot.h"
#include "zuerr/Codes.h"
#include "zuerr/Exception.h"

namespace {

namespace fs = std::filesystem;
using zutest::TempRoot;

// Checks how Windows-style target paths become directories on the native file system. The value
// tests compare fixed path texts across the string overloads and the lookup by name. The
// NativePath tests build entries under a temporary root, then expect the C:\ZU-RT prefix to be
// replaced by that root and each component to be matched to an entry whatever its case. The
// CreateDirectory tests pass the same kind of path to a call that makes one directory and reports
// through a status. NativePathRoot uses no temporary root and sets the environment variables
// itself.
struct PathValue {
  void (*asText)(std::string&, zuerr::Status&);
  void (*asBasic)(zuhtl::BasicString&, zuerr::Status&);
  const char* name;
  const char* value;
};

// Each function is named twice because the member's pointer type picks the overload: std::string
// for the first, BasicString for the second.
const PathValue kValues[] = {
    {zusysq::zuShared32Dir, zusysq::zuShared32Dir, "_zuShared32Dir", "C:\\ZU-RT\\SYSTEM"},
    {zusysq::zuSharedDir, zusysq::zuSharedDir, "_zuSharedDir", "C:\\ZU-RT\\SYSTEM"},
    {zusysq::commonAppDataDir, zusysq::commonAppDataDir, "_commonAppDataDir", "C:\\ZU-RT"},
    {zusysq::tempDir, zusysq::tempDir, "_tempDir", "c:\\temp"},
};

TEST(StandardPathValues, BothFormsGiveTheTargetValue) {
  for (const PathValue& path : kValues) {
    zuerr::Status status;
    std::string text;
    zuhtl::BasicString basic;
    path.asText(text, status);
    path.asBasic(basic, status);
    EXPECT_EQ(text, path.value) << path.name;
    EXPECT_EQ(basic.view(), path.value) << path.name;
    EXPECT_STREQ(zusysq::standardPath(path.name), path.value);
    EXPECT_EQ(status.code, 0);
  }
  // An unknown name gives a null pointer, not an empty text, so callers have to test for it.
  EXPECT_EQ(zusysq::standardPath("_nosuch"), nullptr);
}

// A status that already holds an error turns both getters into no-ops: output and code stay as
// they were.
TEST(StandardPathValues, AnEarlierErrorLeavesTheOutputAlone) {
  for (const PathValue& path : kValues) {
    zuerr::Status status(-1);
    std::string text = "before";
    // The string is built with a status of its own, so that the -1 bears only on the two calls
    // under test.
    zuerr::Status fresh;
    zuhtl::BasicString basic("before", fresh);
    path.asText(text, status);
    path.asBasic(basic, status);
    EXPECT_EQ(text, "before") << path.name;
    EXPECT_EQ(basic.view(), "before") << path.name;
    EXPECT_EQ(status.code, -1);
  }
}

class NativePath : public ::testing::Test {
 protected:
  TempRoot root;
  std::string base() const { return root.path().string(); }
};

// The prefix matches in either case and with either separator, but only as a whole component, so
// ZU-RTX is left alone. A doubled separator shrinks to one, while a trailing one is kept as a
// slash.
TEST_F(NativePath, MapsTheRootPrefixInEveryForm) {
  root.makeDirectory("SYSTEM/shared/zuVarnok");
  const struct {
    const char* target;
    std::string expected;
  } cases[] = {
      {"C:\\ZU-RT", base()},
      {"C:\\ZU-RT\\SYSTEM", base() + "/SYSTEM"},
      {"c:/zu-rt/SYSTEM/shared", base() + "/SYSTEM/shared"},
      {"C:/Zu-Rt\\SYSTEM/shared\\zuVarnok\\", base() + "/SYSTEM/shared/zuVarnok/"},
      {"c:\\zu-rt\\system\\SHARED\\zuvarnok", base() + "/SYSTEM/shared/zuVarnok"},
      {"C:\\ZU-RT\\\\SYSTEM", base() + "/SYSTEM"},
      // A missing component stays as written, and so does all below it.
      {"C:\\ZU-RT\\system\\Missing\\Deeper", base() + "/SYSTEM/Missing/Deeper"},
      // Not the root: only the separators change.
      {"C:\\ZU-RTX\\a", "C:/ZU-RTX/a"},
      {"D:\\ZU-RT\\a", "D:/ZU-RT/a"},
      {"relative\\dir/file.txt", "relative/dir/file.txt"},
      {"/already/native", "/already/native"},
  };
  for (const auto& c : cases) EXPECT_EQ(zusysq::nativePath(c.target), c.expected) << c.target;
}

// Needs a file system that tells case apart, since three spellings stand side by side. "eRRors"
// equals none of them, so the lowest in byte order wins: capitals sort before small letters, which
// puts ERRORS ahead of Errors and errors.
TEST_F(NativePath, PrefersTheExactCaseAndPicksByteOrderAmongCaseVariants) {
  root.makeDirectory("errors");
  root.makeDirectory("Errors");
  root.makeDirectory("ERRORS");
  EXPECT_EQ(zusysq::nativePath("C:\\ZU-RT\\Errors"), base() + "/Errors");
  EXPECT_EQ(zusysq::nativePath("C:\\ZU-RT\\eRRors"), base() + "/ERRORS");
}

TEST_F(NativePath, ResolvesFilesAsWellAsDirectories) {
  root.write("SYSTEM/shared/zuVarnok/version/exampleDmm.txt", "1.0");
  EXPECT_EQ(zusysq::nativePath("C:\\ZU-RT\\SYSTEM\\shared\\zuVarnok\\version\\EXAMPLEDMM.TXT"),
            base() + "/SYSTEM/shared/zuVarnok/version/exampleDmm.txt");
}

// The root is listed to find "SYSTEM" in its case; once settled its names
// are kept, and each change of its entries is seen at the next call.
TEST_F(NativePath, ASettledFolderListedForACaseSeesEachRenameAtTheNextCall) {
  root.write("system/shared/zuVarnok/version/exampleDmm.txt", "1.0");
  const std::string target = "C:\\ZU-RT\\SYSTEM\\shared\\zuVarnok\\version\\exampleDmm.txt";
  const std::string below = "/shared/zuVarnok/version/exampleDmm.txt";
  // Lets the new folders' times grow old enough for the root to count as settled; without the wait
  // its names might not be kept, and the renames below would not test kept names.
  std::this_thread::sleep_for(std::chrono::milliseconds(2100));
  EXPECT_EQ(zusysq::nativePath(target), base() + "/system" + below);
  // The repeat can be answered from the names kept by the call before, and must give the same
  // path.
  EXPECT_EQ(zusysq::nativePath(target), base() + "/system" + below);
  fs::rename(root / "system", root / "System");
  EXPECT_EQ(zusysq::nativePath(target), base() + "/System" + below);
  fs::rename(root / "System", root / "SYSTEM");
  EXPECT_EQ(zusysq::nativePath(target), base() + "/SYSTEM" + below);
  fs::rename(root / "SYSTEM", root / "sys");
  // "sys" is no case variant of SYSTEM, so the component counts as missing and the whole rest
  // comes back as written.
  EXPECT_EQ(zusysq::nativePath(target), base() + "/SYSTEM" + below);
  fs::rename(root / "sys", root / "sYstem");
  EXPECT_EQ(zusysq::nativePath(target), base() + "/sYstem" + below);
  // A file of another case below a folder found in its own.
  fs::rename(root / "sYstem/shared/zuVarnok/version/exampleDmm.txt", root / "sYstem/shared/zuVarnok/version/EXAMPLEDMM.txt");
  EXPECT_EQ(zusysq::nativePath(target), base() + "/sYstem/shared/zuVarnok/version/EXAMPLEDMM.txt");
}

// A file where a directory of the path should be: a reader is told that
// place is unreadable (it is no missing directory); a maker of the path
// gets it as written, for its mkdir to meet.
TEST_F(NativePath, AFileInTheWayIsNamedToReadersAndLeftToMakers) {
  root.write("SYSTEM/shared", "a file");
  // The first target has the case on disk and the second needs folding; both must stop at the same
  // file.
  for (const char* target : {"C:\\ZU-RT\\SYSTEM\\shared\\zuVarnok", "C:\\ZU-RT\\system\\SHARED\\zuVarnok\\version"}) {
    SCOPED_TRACE(target);
    try {
      zusysq::nativePath(target);
      ADD_FAILURE() << "no failure";
    } catch (const zuerr::Exception& failure) {
      EXPECT_EQ(failure.code(), zuerr::codes::kResourceNotFound);
      const std::string context = failure.contextText();
      // The context names the blocking entry as it is spelled on disk, even when the target wrote
      // it in another case.
      EXPECT_NE(context.find(R"("value":")" + base() + R"(/SYSTEM/shared")"), std::string::npos) << context;
      // 20 is ENOTDIR on Linux.
      EXPECT_NE(context.find(R"("code":20)"), std::string::npos) << context;
    }
  }
  // The existing parts still take their case from disk, so "system" becomes SYSTEM; only "slid"
  // below the file is left as written.
  EXPECT_EQ(zusysq::nativePathToMake("C:\\ZU-RT\\system\\shared\\slid"), base() + "/SYSTEM/shared/slid");
}

// The variables change between calls within one process, so each lookup has to follow the current
// value. Trailing slashes of either variable are dropped before the rest is joined on.
TEST(NativePathRoot, FallsBackToTheBuildDefaultAndMapsTheTemporaryDirectory) {
  ::unsetenv("ZU_RT_ROOT");
  EXPECT_EQ(zusysq::rootDirectory(), fs::path(ZU_RT_DEFAULT_ROOT).string());
  ::setenv("ZU_RT_ROOT", "/some/root//", 1);
  EXPECT_EQ(zusysq::nativePath("C:\\ZU-RT\\SYSTEM"), "/some/root/SYSTEM");
  ::unsetenv("ZU_RT_ROOT");

  ::setenv("TMPDIR", "/var/tmp/", 1);
  EXPECT_EQ(zusysq::nativePath("c:\\temp"), "/var/tmp");
  EXPECT_EQ(zusysq::nativePath("C:/TEMP\\x"), "/var/tmp/x");
  // The temporary prefix also has to end at a component, so "temporary" only has its separator
  // changed.
  EXPECT_EQ(zusysq::nativePath("c:\\temporary"), "c:/temporary");
}

class CreateDirectory : public ::testing::Test {
 protected:
  TempRoot root;
};

TEST_F(CreateDirectory, ReportsWhetherTheDirectoryExisted) {
  zuerr::Status status;
  // Starts as true so that the false expected below can only come from the call.
  bool existed = true;
  zusysq::createDirectory("C:\\ZU-RT\\a", status, &existed);
  EXPECT_EQ(status.code, 0);
  EXPECT_FALSE(existed);
  EXPECT_TRUE(fs::is_directory(root / "a"));
  // "A" resolves to the "a" made above, so it is reported as existing and no second directory
  // appears.
  zusysq::createDirectory("c:/zu-rt/A", status, &existed);
  EXPECT_EQ(status.code, 0);
  EXPECT_TRUE(existed);
  // The flag is optional.
  zusysq::createDirectory("C:\\ZU-RT\\b", status);
  EXPECT_TRUE(fs::is_directory(root / "b"));
}

// Three errno values lead to three codes: ENOENT (2) for a missing parent, as parents are not
// created, EEXIST (17) for a file of that name, and ENOTDIR (20) for a file used as parent.
TEST_F(CreateDirectory, EachFailureCarriesErrnoAndItsDebugObject) {
  root.write("file", "x");
  const struct {
    const char* path;
    int32_t code;
    std::string context;
  } cases[] = {
      {"C:\\ZU-RT\\a\\b", zuerr::codes::kResourceNotFound,
       R"({"error_constant":"zuapalerr_resourceNotFound","internal_error":{"api":"errno","code":2,"string":")" +
           std::string(std::strerror(ENOENT)) + R"("},"zusysq_debug":{"desc":"parent not found"}})"},
      {"C:\\ZU-RT\\file", zuerr::codes::kObjectNameCollision,
       R"({"error_constant":"zuapalerr_objectNameCollision","internal_error":{"api":"errno","code":17,"string":")" +
           std::string(std::strerror(EEXIST)) +
           R"("},"zusysq_debug":{"desc":"path exist but not a dir","path":")" + (root / "file").string() +
           R"("}})"},
      {"C:\\ZU-RT\\file\\sub", zuerr::codes::kOsFault,
       R"({"error_constant":"zuapalerr_osFault","internal_error":{"api":"errno","code":20,"string":")" +
           std::string(std::strerror(ENOTDIR)) + R"("},"zusysq_debug":{"desc":"mkdir failed"}})"},
  };
  for (const auto& c : cases) {
    zuerr::Status status;
    zusysq::createDirectory(c.path, status);
    EXPECT_EQ(status.code, c.code) << c.path;
    EXPECT_EQ(zutest::withoutLocation(status.contextText()), c.context) << c.path;
    // Looked for in the full text, because the comparison above runs on a text with this entry
    // taken out.
    EXPECT_NE(std::string(status.contextText()).find(R"("component":"zuVarnok")"), std::string::npos);
  }
}

// The first path would fail and the second would succeed if tried, so an unchanged code, a null
// context and the absent "c" together show that neither call did anything.
TEST_F(CreateDirectory, KeepsAnEarlierErrorAndCreatesNothing) {
  zuerr::Status status(-7);
  zusysq::createDirectory("C:\\ZU-RT\\a\\b", status);
  zusysq::createDirectory("C:\\ZU-RT\\c", status);
  EXPECT_EQ(status.code, -7);
  EXPECT_EQ(status.context, nullptr);
  EXPECT_FALSE(fs::exists(root / "c"));

  // A positive code is only a warning: the call still runs, and its own error replaces the 5.
  zuerr::Status warning(5);
  zusysq::createDirectory("C:\\ZU-RT\\a\\b", warning);
  EXPECT_EQ(warning.code, zuerr::codes::kResourceNotFound);
}

}  // namespace
