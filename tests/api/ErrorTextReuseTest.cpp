// SPDX-License-Identifier: MIT
// A description asked for again is given again only while nothing it was
// made from has changed: the explanation files and the directories listed
// for them, the directories above them, and the root.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "support/ExtendedErrorInfo.h"
#include "support/TempRoot.h"
#include "zuVarnok.h"

namespace {

using zutest::extendedErrorInfo;

constexpr const char* kDriverFiles = "system/shared/MIerrors/zuVarnok/English/";

// The description of the registration syntax code, which only files give.
std::string explanation(const std::string& text) {
  return "<?xml version=\"1.0\">\n<zudocument>\n<zuerror code=\"-1074097855\">\n" + text +
         "\n</zuerror>\n</zudocument>\n";
}

// Answers are kept only when made from files older than two seconds.
void letFilesSettle() { std::this_thread::sleep_for(std::chrono::milliseconds(2100)); }

bool mentions(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(ErrorTextReuse, AChangedInputGivesAFreshDescription) {
  zutest::TempRoot other;
  other.write(std::string(kDriverFiles) + "x.txt", explanation("Other root's text"));
  zutest::TempRoot root;  // ZU_RT_ROOT points here
  root.write("system/shared/zuVarnok/bad.mir", "(driverRegistration (oops");
  root.write(std::string(kDriverFiles) + "x.txt", explanation("First text"));
  root.write("system/errors/English/general.txt", explanation("General text"));
  ViSession handle = 0;
  ViInt32 count = 0;
  ASSERT_EQ(zuVarnok_OpenSupportedDevicesSession("dmm", &handle, &count), -1074097855);

  letFilesSettle();
  EXPECT_TRUE(mentions(extendedErrorInfo(), "First text"));
  EXPECT_TRUE(mentions(extendedErrorInfo(), "First text"));
  // Another root, then this one again.
  ::setenv("ZU_RT_ROOT", other.path().c_str(), 1);
  EXPECT_TRUE(mentions(extendedErrorInfo(), "Other root's text"));
  ::setenv("ZU_RT_ROOT", root.path().c_str(), 1);
  EXPECT_TRUE(mentions(extendedErrorInfo(), "First text"));
  // New content of the same size, with the old modification time: only
  // the change time tells.
  const std::filesystem::path file = root / (std::string(kDriverFiles) + "x.txt");
  const auto written = std::filesystem::last_write_time(file);
  root.write(std::string(kDriverFiles) + "x.txt", explanation("Other text"));
  std::filesystem::last_write_time(file, written);
  EXPECT_TRUE(mentions(extendedErrorInfo(), "Other text"));

  letFilesSettle();
  EXPECT_TRUE(mentions(extendedErrorInfo(), "Other text"));
  // A file listed before it in the same directory.
  root.write(std::string(kDriverFiles) + "a.txt", explanation("Earlier text"));
  EXPECT_TRUE(mentions(extendedErrorInfo(), "Earlier text"));

  letFilesSettle();
  EXPECT_TRUE(mentions(extendedErrorInfo(), "Earlier text"));
  // The driver's directory gone: the general errors directory answers.
  std::filesystem::remove_all(root / "system/shared/MIerrors");
  EXPECT_TRUE(mentions(extendedErrorInfo(), "General text"));
}

}  // namespace
