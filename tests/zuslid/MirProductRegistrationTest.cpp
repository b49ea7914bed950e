// SPDX-License-Identifier: MIT
#include "zuslid/MirProductRegistration.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../support/ContextText.h"
#include "../support/OddFiles.h"
#include "../support/TempRoot.h"
#include "ContextItems.h"
#include "zuerr/Codes.h"
#include "zuerr/Exception.h"

namespace {

using namespace zuslid;

// Checks the store that reads the registration files of a directory when it is constructed and
// then answers queries by product number, driver name and category. Each test writes its files
// under a temporary root first and builds the store afterwards, since files written later would
// not be seen. Construction problems arrive as exceptions carrying a code and a context, while
// queries take a status and give neutral answers if it already holds an error. Records hold name
// indexes, which are turned into text by the store that returned them. A store can also be built
// for one driver, and is then compared with the store of all records.
constexpr const char* kDir = "SYSTEM/shared/zuVarnok/";

// The extra clauses are the last argument but come before the products in the text, where the
// parser requires them. They need a leading space. The closing newline lets blocks be joined or
// followed by comment lines.
std::string block(const char* names, const std::string& products, const char* extra = "") {
  return std::string("(driverRegistration ((version 1) (namesToMatch (") + names + "))" + extra +
         " (products (" + products + "))))\n";
}

// The test framework creates a new fixture for each test, so each one starts with its own root and
// sees no files from another.
class RegistrationStore : public ::testing::Test {
 protected:
  void file(const std::string& name, const std::string& text) { root.write(kDir + name, text); }

  // The failure the constructor throws, or code 0.
  std::pair<int32_t, std::string> constructionFailure() {
    // Other exception types are not caught here and fail the test by themselves.
    try {
      MirProductRegistration store;
    } catch (const zuerr::Exception& e) {
      return {e.code(), zutest::withoutLocation(e.contextText())};
    }
    return {0, ""};
  }

  zutest::TempRoot root;
};

TEST_F(RegistrationStore, NoFilesOrNoDirectoryIsMinus250275) {
  const std::string expected = zutest::mirContext("-250275", "");
  EXPECT_EQ(constructionFailure(), std::make_pair(zuerr::codes::kNoRegistrationFiles, expected));
  // An existing directory without a matching file must give the same failure as a missing one. The
  // text in notes.txt is a valid block, so only its file name keeps it from being read.
  root.makeDirectory(kDir);
  file("notes.txt", block("a", ""));
  EXPECT_EQ(constructionFailure(), std::make_pair(zuerr::codes::kNoRegistrationFiles, expected));
}

// Listed like a file, refused without ever waiting on it.
TEST_F(RegistrationStore, WhatIsNoSmallRegularFileIsUnreadable) {
  // A good file that comes first in the listing, so the failure can only come from b.mir.
  file("a.mir", block("a", ""));
  const struct {
    const char* what;
    void (*make)(const std::filesystem::path&);
    const char* reason;  // what the file is, given as the reason, not an errno standing for it
  } cases[] = {
      {"directory", [](const std::filesystem::path& at) { std::filesystem::create_directories(at); },
       "not a regular file"},
      {"FIFO", [](const std::filesystem::path& at) { zutest::makeFifo(at); }, "not a regular file"},
      {"17 MiB file", [](const std::filesystem::path& at) { zutest::makeLargeFile(at); }, "larger than 16 MiB"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The context is expected to name the file by this full path, not by its name within the
    // directory.
    const std::filesystem::path at = root / (std::string(kDir) + "b.mir");
    c.make(at);
    const std::string expected = zutest::mirContext(
        "-250276", zutest::badValue(at.c_str()) +
                       R"(,{"type":"usage","usage":"kUsageTypeSystemReason","value":")" + c.reason +
                       R"(","value_type":"string"})");
    EXPECT_EQ(constructionFailure(), std::make_pair(zuerr::codes::kRegistrationFileUnreadable, expected));
    // The next case creates its own entry under the same name.
    std::filesystem::remove(at);
  }
}

TEST_F(RegistrationStore, TheFirstBadFileFailsTheStoreAndLaterFilesAreNotRead) {
  file("a.mir", block("a", ""));
  file("B.mir", "(driverRegistration ((version 1) (namesTo (a))");
  // A directory in place of a file would fail as unreadable. Getting the syntax code instead shows
  // that reading stopped at B.mir.
  root.makeDirectory(std::string(kDir) + "c.mir");
  const auto [code, context] = constructionFailure();
  EXPECT_EQ(code, zuerr::codes::kRegistrationSyntax);
  EXPECT_EQ(context, zutest::syntaxContext(zutest::at(1, 35) + "," + zutest::pair("namesTo", "namesToMatch") +
                                           "," + zutest::pair("namesTo", ")") + "," +
                                           zutest::pair("namesTo", "(")));
}

// With an empty driver name a query returns just the first record of the product that fits the
// category. Product 0x1A1 is in two files, and A.mir is listed first, so any category gives
// Model-100, while asking for traditional DAQ devices gives daq from b.MIR.
TEST_F(RegistrationStore, QueriesAcrossFilesInListingOrder) {
  // Listed A.mir, b.MIR, c.mir whatever the directory's own order; the
  // directory itself is found whatever its case.
  root.write("system/Shared/ZUVARNOK/b.MIR",
             block("other EXAMPLE-DMM example-dmm", "(TraditionalDAQDevices (0x1A1 daq)) (SystemAPIDevices (0x3))",
                   " (iviClass IviDmm)"));
  root.write("system/Shared/ZUVARNOK/A.mir",
             block("exampleDmm", "(SamplexDevices (0x1A1 Model-100 0x2))", " (specificDriver exampleDmm)"));
  root.write("system/Shared/ZUVARNOK/c.mir", "// nothing registered here\n");
  MirProductRegistration store;
  zuerr::Status status;

  std::vector<RegistrationRecord> out;
  ASSERT_TRUE(store.findRegistrations(0x1A1, "", kAnyCategory, out, status));
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(store.getName(out[0].productName, status), "Model-100");
  EXPECT_EQ(store.getName(out[0].specificDriver, status), "exampleDmm");
  EXPECT_EQ(store.getName(out[0].iviClass, status), "N/A");
  EXPECT_EQ(store.getName(out[0].driverName, status), "N/A");

  ASSERT_TRUE(store.findRegistrations(0x1A1, "", kTraditionalDAQDevices, out, status));
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(store.getName(out[0].productName, status), "daq");
  // The vector still holds the record of the query before; a query that finds nothing must empty
  // it.
  EXPECT_FALSE(store.findRegistrations(0x1A1, "", kSystemAPIDevices, out, status));
  EXPECT_TRUE(out.empty());

  // A name listed twice in any case matches twice.
  ASSERT_TRUE(store.findRegistrations(0x1A1, "Example-DMM", kAnyCategory, out, status));
  // The block in b.MIR lists both EXAMPLE-DMM and example-dmm, so its single record for 0x1A1 is
  // returned once for each.
  EXPECT_EQ(out.size(), 2u);
  ASSERT_TRUE(store.findRegistrations(0x1A1, "EXAMPLEDMM", kAnyCategory, out, status));
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].category, kSamplexDevices);
  EXPECT_FALSE(store.findRegistrations(0x1A1, "nobody", kAnyCategory, out, status));
  EXPECT_FALSE(store.findRegistrations(0x999, "", kAnyCategory, out, status));

  ASSERT_TRUE(store.findRegistrations(0x2, "exampledmm", kSamplexDevices, out, status));
  // A product without a model name has an empty name, unlike a clause that was left out, which
  // reads as N/A above.
  EXPECT_EQ(store.getName(out[0].productName, status), "");

  std::vector<uint32_t> numbers;
  for (const auto& entry : *store.getRegistrations(status)) numbers.push_back(entry.first);
  // Ascending by number, not in the order read: 0x1A1 was registered first and comes last.
  EXPECT_EQ(numbers, (std::vector<uint32_t>{0x2, 0x3, 0x1A1}));

  std::string experts;
  store.getExpertNames(experts, status);
  EXPECT_EQ(experts, "samplex,zu-orvo,zu-kesta,zuTolm,zuwendrik");
  // A second call with the same string must replace its contents, not append to them.
  store.getExpertNames(experts, status);
  EXPECT_EQ(experts, "samplex,zu-orvo,zu-kesta,zuTolm,zuwendrik");
  // Set by different files, and kept although the last file has none.
  EXPECT_TRUE(store.hasSamplexDevices(status));
  EXPECT_TRUE(store.hasTraditionalDAQDevices(status));
  EXPECT_TRUE(store.hasSystemAPIDevices(status));
  EXPECT_EQ(status.code, 0);
}

// A driver name is looked up once for a whole listing; it must match
// exactly the records that comparing it with each name would.
TEST_F(RegistrationStore, ADriverNameLookedUpOnceMatchesAsEachComparisonWould) {
  file("a.mir", block("\xEF\xAC\x81lterDmm other", "(SamplexDevices (0x10 A 0x11 B))") +
                    block("FilterDMM", "(SystemAPIDevices (0x11 C))"));
  MirProductRegistration store;
  zuerr::Status status;
  const struct {
    const char* driver;
    size_t records;  // over both products
  } cases[] = {
      {"filterdmm", 3},                // the ligature folds to "fi"
      {"\xEF\xAC\x81LTERdmm", 3},  // written with it
      {"OTHER", 2},
      {"filterdm", 0},                 // a prefix is no match
      {"", 2},                         // the first record of each product
      {"absent", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.driver);
    size_t byEntry = 0;
    size_t byNumber = 0;
    std::vector<RegistrationRecord> out;
    for (const auto& entry : *store.getRegistrations(status)) {
      const bool found = store.findRegistrations(entry, store.matchFor(c.driver), kAnyCategory, out);
      EXPECT_EQ(found, !out.empty());
      byEntry += out.size();
      // The return value is not needed, because a query without a match leaves the vector empty
      // and adds zero to the count.
      store.findRegistrations(entry.first, c.driver, kAnyCategory, out, status);
      byNumber += out.size();
    }
    EXPECT_EQ(byEntry, c.records);
    EXPECT_EQ(byNumber, c.records);
  }
}

// A session's store keeps the records of its own driver only; what it
// answers for that driver, and every name's first spelling, must be the
// store of all records' answers.
TEST_F(RegistrationStore, AStoreOfOneDriverAnswersForItAsTheStoreOfAll) {
  file("a.mir", block("other", "(SamplexDevices (0x10 MODEL-shared 0x12 Only-other))", " (iviClass IVIDMM)") +
                    block("\xEF\xAC\x81lterDmm Other", "(SamplexDevices (0x10 model-SHARED 0x11 B))",
                          " (iviClass IviDmm)"));
  file("b.mir", block("FilterDMM", "(TraditionalDAQDevices (0x11 daq)) (SystemAPIDevices (0x13 C))",
                      " (specificDriver filterDMM) (driverName filterdmm)"));
  const MirProductRegistration all;
  zuerr::Status status;
  // Walks the products of the full store whichever store is asked, so a product that the smaller
  // store dropped by mistake shows up as a missing entry. Names are compared as text, because the
  // indexes of two stores need not agree.
  const auto answers = [&](const MirProductRegistration& store, const char* driver) {
    std::string text;
    std::vector<RegistrationRecord> out;
    for (const auto& entry : *all.getRegistrations(status)) {
      if (!store.findRegistrations(entry.first, driver, kAnyCategory, out, status)) continue;
      for (const RegistrationRecord& record : out) {
        text += std::to_string(entry.first) + " " + std::string(store.getName(record.productName, status)) + " " +
                std::string(store.getName(record.iviClass, status)) + " " +
                std::string(store.getName(record.specificDriver, status)) + " " +
                std::string(store.getName(record.driverName, status)) + " " + std::to_string(record.category) +
                ";";
      }
    }
    return text;
  };
  const struct {
    const char* driver;
    size_t products;  // in the store of that driver
  } cases[] = {{"filterdmm", 3}, {"OTHER", 3}, {"nobody", 0}, {"", 4}};
  // Filterdmm keeps 0x10, 0x11 and 0x13, and OTHER keeps 0x10, 0x11 and 0x12. A driver nobody
  // registered leaves a store without products, which is no error, and the empty name keeps all
  // four.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.driver);
    const MirProductRegistration own(c.driver);
    EXPECT_EQ(answers(own, c.driver), answers(all, c.driver));
    EXPECT_EQ(own.getRegistrations(status)->size(), c.products);
    std::string experts;
    std::string allExperts;
    own.getExpertNames(experts, status);
    all.getExpertNames(allExperts, status);
    // Experts and section flags describe all the files read, not the records kept, so they must be
    // the same even for nobody.
    EXPECT_EQ(experts, allExperts);
    EXPECT_TRUE(own.hasTraditionalDAQDevices(status));
    EXPECT_TRUE(own.hasSystemAPIDevices(status));
  }
  // The first spelling met, in another driver's block, names the product.
  EXPECT_NE(answers(all, "filterdmm").find("16 MODEL-shared IVIDMM"), std::string::npos);
  EXPECT_EQ(status.code, 0);
}

// With an error already in the status, queries leave their output arguments as they were and do
// not change the code. The same questions would have real answers here, since 0x1 is registered
// for the driver a.
TEST_F(RegistrationStore, AnEarlierErrorGivesTheNeutralAnswers) {
  file("a.mir", block("a", "(SamplexDevices (0x1 m))"));
  const MirProductRegistration store;
  zuerr::Status failed(-9);
  std::vector<RegistrationRecord> out(3);
  EXPECT_FALSE(store.findRegistrations(0x1, "a", kAnyCategory, out, failed));
  // Not emptied, in contrast to a query that ran and found nothing.
  EXPECT_EQ(out.size(), 3u);
  EXPECT_EQ(store.getName(0, failed), "N/A");
  std::string experts = "kept";
  store.getExpertNames(experts, failed);
  EXPECT_EQ(experts, "kept");
  EXPECT_EQ(store.getRegistrations(failed), nullptr);
  EXPECT_FALSE(store.hasSamplexDevices(failed));
  EXPECT_EQ(failed.code, -9);

  zuerr::Status status;
  // Under a good status, the marker for no name and an index past the table both read as N/A and
  // raise no error, as the loop-free checks here show only for these two values.
  EXPECT_EQ(store.getName(kNoName, status), "N/A");
  EXPECT_EQ(store.getName(12345, status), "N/A");
}

TEST_F(RegistrationStore, NoExpertsGiveTheEmptyText) {
  // An empty file still counts as a registration file, so construction succeeds. With no block in
  // it, not even the implied experts are added, and the old text must be replaced by an empty one.
  file("a.mir", "");
  const MirProductRegistration store;
  zuerr::Status status;
  std::string experts = "x";
  store.getExpertNames(experts, status);
  EXPECT_EQ(experts, "");
  EXPECT_FALSE(store.hasSamplexDevices(status));
}

}  // namespace
