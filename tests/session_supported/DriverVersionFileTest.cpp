// SPDX-License-Identifier: MIT
#include "session/DriverVersionFile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "support/OddFiles.h"
#include "support/TempRoot.h"
#include "zuerr/Codes.h"

namespace {

constexpr const char* kVersionDir = "SYSTEM/shared/zuVarnok/version/";

struct Read {
  int32_t code;
  std::string text;
  bool hasContext;
};

Read readVersion(const std::string& driver) {
  zuerr::Status status;
  zuhtl::BasicString out;
  out.assign("stale", status);
  zuvarnok::readDriverVersion(driver.c_str(), out, status);
  return {status.code, std::string(out.view()), status.context != nullptr};
}

TEST(DriverVersionFile, ReadsTheWholeFileOrReportsItMissing) {
  zutest::TempRoot root;
  root.write(std::string(kVersionDir) + "example-dmm.txt", "2.1.0\r\nsecond line\n");
  root.write(std::string(kVersionDir) + "empty.txt", "");
  root.makeDirectory(std::string(kVersionDir) + "folder.txt");
  zutest::makeFifo(root / (std::string(kVersionDir) + "fifo.txt"));
  zutest::makeLargeFile(root / (std::string(kVersionDir) + "large.txt"));
  // 40 characters of path come before the driver name, so a name of 56
  // and more passes 99 characters: the whole path is read all the same,
  // never a file that a cut path would name.
  const std::string longer(56, 'n');
  root.write(std::string(kVersionDir) + longer + ".txt", "own");
  root.write(std::string(kVersionDir) + longer + ".tx", "cut");
  const std::string unversioned(56, 'u');
  root.write(std::string(kVersionDir) + unversioned + ".tx", "cut");
  const std::string longest(200, 'm');
  root.write(std::string(kVersionDir) + longest + ".txt", "longest");

  const struct {
    std::string driver;
    Read expected;
  } cases[] = {
      {"example-dmm", {0, "2.1.0\r\nsecond line\n", false}},
      {"EMPTY", {0, "", false}},
      {"missing", {zuerr::codes::kDriverVersionFileMissing, "", false}},
      {"folder", {zuerr::codes::kDriverVersionFileMissing, "", false}},
      {"fifo", {zuerr::codes::kDriverVersionFileMissing, "", false}},
      {"large", {zuerr::codes::kDriverVersionFileMissing, "", false}},
      {longer, {0, "own", false}},
      {unversioned, {zuerr::codes::kDriverVersionFileMissing, "", false}},
      {longest, {0, "longest", false}},
  };
  for (const auto& c : cases) {
    const Read read = readVersion(c.driver);
    EXPECT_EQ(read.code, c.expected.code) << c.driver;
    EXPECT_EQ(read.text, c.expected.text) << c.driver;
    EXPECT_EQ(read.hasContext, c.expected.hasContext) << c.driver;
  }
}

TEST(DriverVersionFile, AnEarlierErrorLeavesTheTextAlone) {
  zutest::TempRoot root;
  root.write(std::string(kVersionDir) + "dmm.txt", "1.0");
  zuerr::Status fresh;
  zuhtl::BasicString out("kept", fresh);
  zuerr::Status failed(-4);
  zuvarnok::readDriverVersion("dmm", out, failed);
  EXPECT_EQ(out.view(), "kept");
  EXPECT_EQ(failed.code, -4);
}

}  // namespace

namespace {

// A settled version file is taken again at one look while its status
// stands; a rewrite, even of as many bytes, a replacement and a removal
// are each seen at the next read.
TEST(DriverVersionFile, ASettledFileReadBeforeSeesEachChangeAtTheNextRead) {
  zutest::TempRoot root;
  const std::string file = std::string(kVersionDir) + "kept.txt";
  root.write(file, "1.0.0\n");
  std::this_thread::sleep_for(std::chrono::milliseconds(2100));
  EXPECT_EQ(readVersion("kept").text, "1.0.0\n");
  EXPECT_EQ(readVersion("kept").text, "1.0.0\n");
  root.write(file, "2.0.0\n");
  EXPECT_EQ(readVersion("kept").text, "2.0.0\n");
  root.write(std::string(kVersionDir) + "new.txt", "3.0\n");
  std::filesystem::rename(root / (std::string(kVersionDir) + "new.txt"), root / file);
  EXPECT_EQ(readVersion("kept").text, "3.0\n");
  std::filesystem::remove(root / file);
  EXPECT_EQ(readVersion("kept").code, zuerr::codes::kDriverVersionFileMissing);
}

}  // namespace
