// SPDX-License-Identifier: MIT
#include "platform/zuapal/tStatus.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "platform/zuapal/CheckedTStatus.h"
#include "platform/zuapal/StatusBridge.h"
#include "support/ContextText.h"
#include "zuerr/ContextWriter.h"
#include "zuerr/Exception.h"
#include "zuerr/Failure.h"

namespace {

using zuapal::tStatus;

// Checks how a platform status record takes a code with its location, and how that record is
// turned into a zuerr status and back. The tests fill records through zuapal::setCode, pass them
// through bridgeIntoStatus or bridgeFromStatus, and compare the stored fields or the JSON context
// text. In both directions a target that already holds an error is left as it is. The last tests
// cover CheckedTStatus, a record that raises its error as an exception when its scope ends.
std::string digits(size_t count, char first) {
  std::string text;
  // The letters repeat every 26 places, so a cut text shows which part was kept: index 30 of
  // digits(130, 'a') is 'e', from 30 % 26 = 4.
  for (size_t i = 0; i < count; ++i) text.push_back(static_cast<char>(first + i % 26));
  return text;
}

TEST(TStatus, StartsFullAndEmpty) {
  const tStatus status;
  // The default size has room for component, file and line; the 120 used in
  // ShortRecordTakesOnlyTheCode does not.
  EXPECT_EQ(status.structSize, 164u);
  EXPECT_EQ(status.code, 0);
  EXPECT_STREQ(status.component, "");
  EXPECT_STREQ(status.file, "");
  EXPECT_EQ(status.line, 0u);
}

// A negative code replaces 0 or a positive code, a positive code replaces only 0, and a held
// negative code stays. So 7 then -5 gives -5, while 7 then 9 keeps 7 and -5 then 3 keeps -5.
TEST(TStatus, TakesCodesByPrecedence) {
  const struct {
    int32_t held;
    int32_t offered;
    bool taken;
    int32_t after;
  } cases[] = {
      {0, -5, true, -5}, {0, 7, true, 7},    {0, 0, false, 0},  {7, 9, false, 7},
      {7, -5, true, -5}, {-5, -6, false, -5}, {-5, 3, false, -5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.held) + " offered " + std::to_string(c.offered));
    tStatus status;
    status.code = c.held;
    EXPECT_EQ(zuapal::setCode(status, c.offered, "comp", "file.cpp", 12), c.taken);
    EXPECT_EQ(status.code, c.after);
    EXPECT_STREQ(status.file, c.taken && c.offered != 0 ? "file.cpp" : "");
  }
}

// The two texts are cut in different ways. A component keeps its start, while a file loses its
// middle: 130 characters become 49 + 2 dots + 49 = 100, and exactly 100 characters are stored
// unchanged.
TEST(TStatus, CutsComponentAndFile) {
  const std::string file130 = digits(130, 'a');
  const std::string file100 = digits(100, 'A');
  const struct {
    const char* name;
    std::string component;
    std::string file;
    std::string storedComponent;
    std::string storedFile;
  } cases[] = {
      {"short", "zuVarnok", "x.cpp", "zuVarnok", "x.cpp"},
      {"12-character component keeps its first 9", "abcdefghijkl", "x", "abcdefghi", "x"},
      {"exactly 100 characters stays", "c", file100, "c", file100},
      {"130 characters: 49 + .. + 49", "c", file130,
       "c", file130.substr(0, 49) + ".." + file130.substr(130 - 49)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tStatus status;
    ASSERT_TRUE(zuapal::setCode(status, -1, c.component.c_str(), c.file.c_str(), 77));
    EXPECT_EQ(status.component, c.storedComponent);
    EXPECT_EQ(status.file, c.storedFile);
    EXPECT_EQ(status.line, 77u);
  }
}

TEST(TStatus, ShortRecordTakesOnlyTheCode) {
  // The record's stated size decides what is written, so at 120 the location is dropped without
  // the call failing.
  tStatus status(120);
  ASSERT_TRUE(zuapal::setCode(status, -52005, "zuVarnok", "f.cpp", 9));
  EXPECT_EQ(status.code, -52005);
  EXPECT_STREQ(status.file, "");
  EXPECT_EQ(status.line, 0u);

  zuerr::Status bridged;
  zuapal::bridgeIntoStatus(status, bridged);
  EXPECT_EQ(bridged.code, -52005);
  // With no location fields to read, the context text is empty; a full-sized record with an empty
  // file gives "{}" instead, as IntoStatusWritesLocationOnly shows.
  EXPECT_STREQ(bridged.contextText(), "");
}

TEST(StatusBridge, IntoStatusWritesLocationOnly) {
  tStatus platform;
  zuapal::setCode(platform, -52008, "zuVarnok", "zuapal/quarks/thread", 536);
  zuerr::Status status;
  zuapal::bridgeIntoStatus(platform, status);
  EXPECT_EQ(status.code, -52008);
  // The text is compared whole, so the order file, line, component is part of what is checked.
  EXPECT_STREQ(status.contextText(),
               R"({"file":"zuapal/quarks/thread","line":536,"component":"zuVarnok"})");

  // An error already held keeps its code and context.
  zuerr::Status held(-1);
  zuapal::bridgeIntoStatus(platform, held);
  EXPECT_EQ(held.code, -1);
  // A null context shows that not even an empty buffer was made for the refused code.
  EXPECT_EQ(held.context, nullptr);

  // No file: no location; success: nothing at all.
  tStatus bare;
  zuapal::setCode(bare, -3, "", "", 0);
  zuerr::Status fromBare;
  zuapal::bridgeIntoStatus(bare, fromBare);
  EXPECT_STREQ(fromBare.contextText(), "{}");
  zuerr::Status untouched;
  zuapal::bridgeIntoStatus(tStatus(), untouched);
  EXPECT_EQ(untouched.code, 0);
}

TEST(StatusBridge, FromStatusKeepsTheEnds) {
  const std::string file130 = digits(130, 'a');
  zuerr::Status status;
  zuerr::Failure(-52003, "x", {file130.c_str(), 300, "abcdefghijkl"}).recordInto(status);
  tStatus platform;
  zuapal::bridgeFromStatus(status, platform);
  EXPECT_EQ(platform.code, -52003);
  // This direction keeps the end of both texts, unlike setCode: the last 100 of 130 characters
  // start at index 30, and the 12-character component keeps its last 9.
  EXPECT_EQ(std::string(platform.file), file130.substr(30));
  EXPECT_STREQ(platform.component, "defghijkl");
  EXPECT_EQ(platform.line, 300u);
}

TEST(StatusBridge, FromStatusReadsEscapesAndTheLastLocation) {
  zuerr::Status status;
  zuerr::setCode(status, -7);
  zuerr::ContextWriter top = zuerr::ContextWriter::open(status);
  top.addText("file", "first");
  top.addSigned("line", 1);
  // The same keys are added to one object a second time, and the later pair must win. The
  // backslash, quotes and tab are escaped in the context and have to come back as the raw
  // characters.
  top.addText("file", "dir\\\"q\"\tx");
  top.addSigned("line", 2);
  tStatus platform;
  zuapal::bridgeFromStatus(status, platform);
  EXPECT_STREQ(platform.file, "dir\\\"q\"\tx");
  EXPECT_EQ(platform.line, 2u);
  EXPECT_STREQ(platform.component, "");
}

TEST(StatusBridge, FromStatusRespectsTheRecords) {
  zuerr::Status failed;
  zuerr::Failure(-52003, "x", {"f", 1}).recordInto(failed);
  tStatus holding;
  zuapal::setCode(holding, -1, "c", "g", 2);
  // The failed source must change neither the code nor the location of a record that already holds
  // -1.
  zuapal::bridgeFromStatus(failed, holding);
  EXPECT_EQ(holding.code, -1);
  EXPECT_STREQ(holding.file, "g");

  tStatus fresh;
  zuapal::bridgeFromStatus(zuerr::Status(), fresh);
  EXPECT_EQ(fresh.code, 0);
}

TEST(CheckedTStatus, RaisesTheBridgedFailureAtScopeEnd) {
  try {
    {
      // The inner block ends the scope inside the try, so the destructor's exception reaches the
      // handler below before ADD_FAILURE can run.
      zuapal::CheckedTStatus scope;
      zuapal::setCode(scope, -52005, "zuVarnok", "zuapal/quarks/library", 40);
    }
    ADD_FAILURE() << "the scope's end must raise";
  } catch (const zuerr::Exception& e) {
    EXPECT_EQ(e.code(), -52005);
    EXPECT_STREQ(e.contextText(),
                 R"({"file":"zuapal/quarks/library","line":40,"component":"zuVarnok"})");
  }
}

TEST(CheckedTStatus, StaysQuietWithoutErrorOrWhileUnwinding) {
  EXPECT_NO_THROW({
    zuapal::CheckedTStatus scope;
    zuapal::setCode(scope, 5, "zuVarnok", "f", 1);  // a warning
  });
  try {
    zuapal::CheckedTStatus scope;
    zuapal::setCode(scope, -1, "zuVarnok", "f", 1);
    // The scope is destroyed while this exception unwinds the stack. A second exception leaving
    // the destructor would end the program through std::terminate, so the held -1 must be dropped
    // and "first" must arrive.
    throw std::runtime_error("first");
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "first");
  }
}

}  // namespace
