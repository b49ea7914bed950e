// SPDX-License-Identifier: MIT
#include "zuslid/utilities/MutexCrossProcess.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "support/ChildProcess.h"
#include "support/ContextText.h"
#include "support/TempRoot.h"

namespace {

using zuslid::MutexCrossProcess;

void giveWay() {
  for (int i = 0; i < 1000; ++i) std::this_thread::yield();
}

TEST(MutexCrossProcess, RecursiveForItsHolder) {
  // The other thread's wait is bounded too; a busy machine must not end it.
  setenv("ZUVARNOK_LOCK_WAIT_MS", "600000", 1);
  zutest::TempRoot root;
  zuerr::Status status;
  MutexCrossProcess mutex("m", status);
  ASSERT_EQ(status.code, 0);
  EXPECT_TRUE(std::filesystem::is_regular_file(root / "Shared Memory/slid/m"));
  mutex.lock(status);
  mutex.lock(status);
  std::atomic<bool> released{false};
  std::atomic<bool> sawReleased{false};
  std::thread other([&] {
    zuerr::Status otherStatus;
    mutex.lock(otherStatus);
    sawReleased = released.load();
    mutex.unlock();
  });
  mutex.unlock();
  giveWay();  // still held once: the other thread must keep waiting
  released = true;
  mutex.unlock();
  other.join();
  EXPECT_TRUE(sawReleased.load());
  EXPECT_EQ(status.code, 0);
  unsetenv("ZUVARNOK_LOCK_WAIT_MS");
}

// The failure up to its advice: the marker, the timeout, the process that
// holds the lock (this test's parent, by its pid and command name) and the
// limit with where it came from.
std::string lockFailure(const std::filesystem::path& marker, int waited, pid_t holder) {
  std::string command;
  std::getline(std::ifstream("/proc/" + std::to_string(holder) + "/comm"), command);
  return R"({"error_constant":"zuapalerr_osFault","translator":"mxlator_zuVarnok",)"
         R"("translator_info":{"is_debug":"0","version":1,"ordered_data":[)"
         R"({"type":"elaboration","usage":"kSidlSharedMemMutex"},)"
         R"({"type":"usage","usage":"kUsageTypeFilePath","value":")" +
         marker.string() +
         R"(","value_type":"string"},)"
         R"({"type":"usage","usage":"kSidlUsageTypeErrno","value":110,"value_type":"int32_t"},)"
         R"({"type":"usage","usage":"kSidlUsageTypeReason","value":"another process held the lock for )" +
         std::to_string(waited) + R"( ms","value_type":"string"},)"
         R"({"type":"usage","usage":"kSidlUsageTypeLockHolder","value":"process )" + std::to_string(holder) + " (" +
         command + ")" + R"(","value_type":"string"},)"
         R"({"type":"usage","usage":"kSidlUsageTypeWaitLimit","value":")" + std::to_string(waited) +
         " ms, from ZUVARNOK_LOCK_WAIT_MS=" + std::to_string(waited) + R"(","value_type":"string"},)"
         R"({"type":"usage","usage":"kSidlUsageTypeWhatToDo","value":"try again when process )" +
         std::to_string(holder) + " has finished";
}

// While this process holds the mutex, another process's lock waits for
// the limit and then fails naming the marker; once it is free the other
// process takes it. Both for an object of the other process's own and for
// the object a forked child inherited (record locks are not inherited).
TEST(MutexCrossProcess, ExcludesOtherProcessesForABoundedTime) {
  zutest::TempRoot root;
  const std::filesystem::path marker = root / "Shared Memory/slid/shared";
  zuerr::Status status;
  MutexCrossProcess mutex("shared", status);
  ASSERT_EQ(status.code, 0) << status.contextText();
  for (const bool inherited : {false, true}) {
    SCOPED_TRACE(inherited ? "the inherited object" : "an object of its own");
    const auto lockIn = [&](const char* wait, std::string& report) {
      setenv("ZUVARNOK_LOCK_WAIT_MS", wait, 1);
      zuerr::Status childStatus;
      std::unique_ptr<MutexCrossProcess> own;
      if (!inherited) own = std::make_unique<MutexCrossProcess>("shared", childStatus);
      MutexCrossProcess& used = inherited ? mutex : *own;
      used.lock(childStatus);
      report = childStatus.contextText();
      if (childStatus.code == 0) used.unlock();
      return childStatus;
    };
    // Forked before the lock: a child of a thread that holds the in-process
    // lock could never take it.
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    zutest::RunningChild child([&](std::string& report) {
      char byte;
      if (read(go[0], &byte, 1) != 1) return 2;
      const zuerr::Status childStatus = lockIn("30", report);
      const std::string expected = lockFailure(marker, 30, ::getppid());
      return childStatus.code == -52008 && zutest::withoutLocation(report).rfind(expected, 0) == 0 ? 0 : 1;
    });
    mutex.lock(status);
    ASSERT_EQ(write(go[1], "x", 1), 1);
    const zutest::ChildEnd held = child.wait();
    close(go[0]);
    close(go[1]);
    EXPECT_TRUE(held.succeeded()) << held.describe();
    mutex.unlock();
    const zutest::ChildEnd freed = zutest::runInChild([&](std::string& report) {
      return lockIn("5000", report).code == 0 ? 0 : 1;
    });
    EXPECT_TRUE(freed.succeeded()) << freed.describe();
  }
  EXPECT_EQ(status.code, 0);
}

// No shared directory and no place of this user's own either.
TEST(MutexCrossProcess, NoUsablePlaceNamesThePathAndErrno) {
  zutest::TempRoot root;
  std::ofstream(root / "blocker") << "a file where a directory should be";
  setenv("ZU_RT_ROOT", (root / "blocker").c_str(), 1);
  unsetenv("XDG_RUNTIME_DIR");
  setenv("TMPDIR", (root / "blocker").c_str(), 1);
  setenv("XDG_CACHE_HOME", (root / "blocker").c_str(), 1);
  zuerr::Status status;
  MutexCrossProcess mutex("zuVarnok_DevMgmtMutex", status);
  EXPECT_EQ(status.code, -52006);
  const std::string shared = (root / "blocker").string();
  EXPECT_EQ(zutest::withoutLocation(status.contextText()),
            R"({"error_constant":"zuapalerr_resourceNotFound","translator":"mxlator_zuVarnok",)"
            R"("translator_info":{"is_debug":"0","version":1,"ordered_data":[)"
            R"({"type":"elaboration","usage":"kSidlInvalidFileHandle"},)"
            R"({"type":"usage","usage":"kUsageTypeFilePath","value":")" + (root / "blocker").string() +
                R"(","value_type":"string"},)"
                R"({"type":"usage","usage":"kSidlUsageTypeErrno","value":20,"value_type":"int32_t"},)"
                R"({"type":"usage","usage":"kSidlUsageTypeReason","value":"nor )" + shared +
                R"(: Not a directory; the shared directory )" + shared +
                R"( cannot be used either: Not a directory","value_type":"string"}]}})");
  EXPECT_NE(std::string(status.contextText())
                .find(R"("file":"zuslid\\utilities\\MutexCrossProcess","line":69,"component":"zuVarnok")"),
            std::string::npos);
  mutex.lock(status);  // the held error makes it do nothing
  EXPECT_EQ(status.code, -52006);
  unsetenv("TMPDIR");
  unsetenv("XDG_CACHE_HOME");
}

}  // namespace
