// SPDX-License-Identifier: MIT
// The configuration query library manager over the real library, a path
// where no library is, and the variant that lacks CfqGetDevice.
#include <gtest/gtest.h>

#include <latch>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "support/TempRoot.h"
#include "zuerr/Codes.h"
#include "zuerr/Status.h"
#include "zuslid/CfqMgr.h"

namespace {

// The chosen path decides what loadCfq finds: this library resolves completely, the next one lacks
// CfqGetDevice so its lookup fails, and the last lies in a folder that does not exist.
constexpr const char* kRealLibrary = ZU_BUILD_LIB_DIR "/libzuicfq32.so";
constexpr const char* kNoGetDeviceLibrary = ZU_CFQ_NOGETDEVICE_LIBRARY;
constexpr const char* kNoLibrary = ZU_BUILD_LIB_DIR "/no-such-folder/libzuicfq32.so";

// True only if no pointer is null. Nothing is called through the table here, so it can also be
// asked of a manager whose load failed.
bool allNine(const zuslid::CfqEntryPoints& e) {
  return e.getCurrentConfiguration && e.isCurrentConfigCurrent && e.destroy && e.getDevice && e.getObject &&
         e.getU32Attrib && e.getCStringAttrib && e.getDeviceNumber && e.getDevices;
}

TEST(CfqMgrLoad, ResolvesAllNineEntryPointsOfTheLibrary) {
  zutest::TempRoot root;
  zuslid::CfqMgr manager(kRealLibrary);
  zuerr::Status status;
  manager.loadCfq(status);
  EXPECT_EQ(status.code, 0);
  ASSERT_TRUE(manager.loaded());
  EXPECT_TRUE(allNine(manager.entries()));
  CfqHandle configuration = 0;
  // Called through the resolved pointer, not the manager's wrapper, so the address itself is
  // proved to work. The handle starts at 0, so a nonzero value must have been written by the
  // library.
  EXPECT_EQ(manager.entries().getCurrentConfiguration(&configuration), 0);
  EXPECT_NE(configuration, 0u);
}

TEST(CfqMgrLoad, MissingLibraryIsNoFailureAndCountsAsCurrent) {
  zuslid::CfqMgr manager(kNoLibrary);
  zuerr::Status status;
  manager.loadCfq(status);
  EXPECT_EQ(status.code, 0);
  // A code of 0 alone would not show that the status text is free of the lookup error, so the text
  // is searched as well.
  EXPECT_EQ(std::string(status.contextText()).find("-52005"), std::string::npos);
  EXPECT_FALSE(manager.loaded());
  // Handle 0 is the view of a caller that has none. Without a library it must count as current, or
  // sessions on such an installation would turn stale at once.
  EXPECT_TRUE(manager.isCfqConfigurationCurrent(0, status));
}

TEST(CfqMgrLoad, MissingEntryPointLeavesTheLookupFailureAndIsNotRetried) {
  zuslid::CfqMgr manager(kNoGetDeviceLibrary);
  zuerr::Status first;
  manager.loadCfq(first);
  // The lookup's -52005 took the status, so the manager's own -52003 adds nothing.
  EXPECT_EQ(first.code, zuerr::codes::kInvalidParameter);
  // The text must come from the lookup alone. Had the manager added its own error, its name would
  // appear here.
  EXPECT_EQ(std::string(first.contextText()).find("CfqMgr"), std::string::npos) << first.contextText();
  EXPECT_FALSE(manager.loaded());

  // A fresh status is needed: one that holds an error makes loadCfq do nothing, so reusing the
  // first could not show whether the failed load is remembered.
  zuerr::Status second;
  manager.loadCfq(second);
  EXPECT_EQ(second.code, 0) << "a second attempt would fail its lookup again";
  EXPECT_FALSE(manager.loaded());
  EXPECT_TRUE(manager.isCfqConfigurationCurrent(0, second));
}

TEST(CfqMgrLoad, StatusHoldingAnErrorAttemptsNothing) {
  zutest::TempRoot root;
  zuslid::CfqMgr manager(kRealLibrary);
  // Any error already held stops the load. It must not use up the single attempt either, which the
  // clean status further down proves by loading the library with the same manager.
  zuerr::Status failed(-1);
  manager.loadCfq(failed);
  EXPECT_FALSE(manager.loaded());
  // Handle 0 with a clean status is current when no library is loaded; with an error in the status
  // the answer is false.
  EXPECT_FALSE(manager.isCfqConfigurationCurrent(0, failed));

  zuerr::Status clean;
  manager.loadCfq(clean);
  EXPECT_TRUE(manager.loaded());
}

struct ConcurrentCase {
  const char* name;
  const char* library;
  bool loaded;
  int failedAttempts;  // statuses that saw the lookup failure
  // GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the
  // bytes of the struct.
  friend void PrintTo(const ConcurrentCase& c, std::ostream* os) { *os << c.name; }
};

class CfqMgrConcurrentLoad : public ::testing::TestWithParam<ConcurrentCase> {};

TEST_P(CfqMgrConcurrentLoad, FirstLoadIsAttemptedOnceForAllThreads) {
  zutest::TempRoot root;
  zuslid::CfqMgr manager(GetParam().library);
  constexpr int kThreads = 8;
  // Both vectors get their full size before a thread starts, and each thread writes only its own
  // element, so they need no lock. The -1 differs from both results a thread can store.
  std::vector<zuerr::Status> statuses(kThreads);
  std::vector<int> sawLoaded(kThreads, -1);
  // Holds each thread until all eight have arrived, so that the calls to loadCfq overlap instead
  // of running one after another.
  std::latch start(kThreads);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] {
      start.arrive_and_wait();
      manager.loadCfq(statuses[i]);
      // Whatever thread made the attempt, every caller sees its outcome.
      sawLoaded[i] = manager.loaded() && allNine(manager.entries()) ? 1 : 0;
    });
  }
  // The results may be read only after every thread has ended.
  for (std::thread& thread : threads) thread.join();

  int failed = 0;
  for (int i = 0; i < kThreads; ++i) {
    EXPECT_EQ(sawLoaded[i], GetParam().loaded ? 1 : 0) << "thread " << i;
    if (statuses[i].code == zuerr::codes::kInvalidParameter) ++failed;
  }
  // Only the thread that made the attempt gets the lookup error; the others return with a clean
  // status. Eight threads on the incomplete library therefore give a count of 1, and a count of 2
  // would mean a repeated attempt.
  EXPECT_EQ(failed, GetParam().failedAttempts);
}

INSTANTIATE_TEST_SUITE_P(Libraries, CfqMgrConcurrentLoad,
                         ::testing::Values(ConcurrentCase{"Complete", kRealLibrary, true, 0},
                                           ConcurrentCase{"NoGetDevice", kNoGetDeviceLibrary, false, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CfqMgrCurrentness, EachViewAnswersForItself) {
  zutest::TempRoot root;
  root.write("system/zuicfq32/devices.ini", "[device]\ndevice_number = 1\n");
  zuslid::CfqMgr manager(kRealLibrary);
  zuerr::Status status;
  manager.loadCfq(status);
  ASSERT_TRUE(manager.loaded());
  CfqHandle older = 0;
  ASSERT_EQ(manager.getCurrentConfiguration(older), 0);
  CfqHandle same = 0;
  ASSERT_EQ(manager.getCurrentConfiguration(same), 0);
  // The file has not changed between the two reads, so the library hands out the same view again.
  EXPECT_EQ(same, older);
  EXPECT_TRUE(manager.isCfqConfigurationCurrent(older, status));

  // The new text is as long as the old one and there is no pause before the question, so the
  // change must be noticed without any difference in file size.
  root.write("system/zuicfq32/devices.ini", "[device]\ndevice_number = 2\n");
  EXPECT_FALSE(manager.isCfqConfigurationCurrent(older, status));
  // A later read makes the library current again, but not the older view.
  CfqHandle newer = 0;
  ASSERT_EQ(manager.getCurrentConfiguration(newer), 0);
  EXPECT_NE(newer, older);
  EXPECT_TRUE(manager.isCfqConfigurationCurrent(newer, status));
  EXPECT_FALSE(manager.isCfqConfigurationCurrent(older, status));

  // A read that fails gives the view 0, current while the file stays so.
  root.write("system/zuicfq32/devices.ini", "[device]\nslot = three\n");
  // Starts at 1 so that the 0 expected below must have been written by the failing call.
  CfqHandle failed = 1;
  EXPECT_NE(manager.getCurrentConfiguration(failed), 0);
  EXPECT_EQ(failed, 0u);
  EXPECT_TRUE(manager.isCfqConfigurationCurrent(0, status));
  EXPECT_FALSE(manager.isCfqConfigurationCurrent(newer, status));
  root.write("system/zuicfq32/devices.ini", "[device]\ndevice_number = 3\n");
  // View 0 is compared with the file like the others: once the faulty text is replaced it is out
  // of date, which lets a caller read again.
  EXPECT_FALSE(manager.isCfqConfigurationCurrent(0, status));
  // One status went through all the questions, so this shows that neither a stale view nor the
  // failed read left an error in it.
  EXPECT_EQ(status.code, 0);
}

}  // namespace
