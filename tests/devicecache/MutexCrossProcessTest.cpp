#include "zuslid/utilities/MutexCrossProcess.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "support/ContextText.h"
#include "support/TempRoot.h"

namespace {

using zuslid::MutexCrossProcess;

void giveWay() {
  for (int i = 0; i < 1000; ++i) std::this_thread::yield();
}

TEST(MutexCrossProcess, RecursiveForItsHolder) {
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
}

// True once the process waits for a file lock (a "->" line of /proc/locks).
bool waitsForLock(pid_t pid) {
  std::ifstream locks("/proc/locks");
  std::string line;
  while (std::getline(locks, line)) {
    std::istringstream fields(line);
    std::string field;
    bool waiting = false;
    while (fields >> field) {
      if (field == "->") waiting = true;
      if (waiting && field == std::to_string(pid)) return true;
    }
  }
  return false;
}

// Writes "parent" while holding `mutex`, once the child waits for the lock
// or has ended; with a working lock the child's line comes second.
std::string parentThenChild(MutexCrossProcess& mutex, pid_t child, const std::filesystem::path& log) {
  int result = 0;
  bool ended = false;
  while (!waitsForLock(child)) {
    if (waitpid(child, &result, WNOHANG) == child) {
      ended = true;
      break;
    }
    std::this_thread::yield();
  }
  std::ofstream(log, std::ios::app) << "parent\n";
  mutex.unlock();
  if (!ended) waitpid(child, &result, 0);
  EXPECT_TRUE(WIFEXITED(result) && WEXITSTATUS(result) == 0);
  std::ifstream in(log);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

[[noreturn]] void lockAndLog(MutexCrossProcess& mutex, const std::filesystem::path& log) {
  zuerr::Status status;
  mutex.lock(status);
  std::ofstream(log, std::ios::app) << "child\n";
  mutex.unlock();
  _exit(status.code == 0 ? 0 : 1);
}

TEST(MutexCrossProcess, ExcludesAnotherProcess) {
  zutest::TempRoot root;
  zuerr::Status status;
  MutexCrossProcess mutex("shared", status);
  mutex.lock(status);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    zuerr::Status childStatus;
    MutexCrossProcess own("shared", childStatus);
    lockAndLog(own, root / "log");
  }
  EXPECT_EQ(parentThenChild(mutex, child, root / "log"), "parent\nchild\n");
}

// A forked child that uses the object it inherited is another process too.
TEST(MutexCrossProcess, ExcludesAForkedChildUsingTheSameObject) {
  zutest::TempRoot root;
  zuerr::Status status;
  MutexCrossProcess mutex("shared", status);
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    char byte;
    if (read(ready[0], &byte, 1) != 1) _exit(2);
    lockAndLog(mutex, root / "log");
  }
  mutex.lock(status);
  ASSERT_EQ(write(ready[1], "x", 1), 1);
  EXPECT_EQ(parentThenChild(mutex, child, root / "log"), "parent\nchild\n");
  close(ready[0]);
  close(ready[1]);
}

TEST(MutexCrossProcess, MarkerFileFailureNamesThePath) {
  zutest::TempRoot root;
  std::ofstream(root / "blocker") << "a file where the root should be";
  setenv("ZU_RT_ROOT", (root / "blocker").c_str(), 1);
  zuerr::Status status;
  MutexCrossProcess mutex("zuVarnok_DevMgmtMutex", status);
  EXPECT_EQ(status.code, -52006);
  const std::string path = (root / "blocker/Shared Memory/slid/zuVarnok_DevMgmtMutex").string();
  EXPECT_EQ(zutest::withoutLocation(status.contextText()),
            R"({"error_constant":"zuapalerr_resourceNotFound","translator":"mxlator_zuVarnok",)"
            R"("translator_info":{"is_debug":"0","version":1,"ordered_data":[)"
            R"({"type":"elaboration","usage":"kSidlInvalidFileHandle"},)"
            R"({"type":"usage","usage":"kUsageTypeFilePath","value":")" + path +
                R"(","value_type":"string"},)"
                R"({"type":"usage","usage":"kSidlUsageTypeErrno","value":20,"value_type":"int32_t"}]}})");
  EXPECT_NE(std::string(status.contextText())
                .find(R"("file":"zuslid\\utilities\\MutexCrossProcess","line":69,"component":"zuVarnok")"),
            std::string::npos);
  mutex.lock(status);  // the held error makes it do nothing
  EXPECT_EQ(status.code, -52006);
}

}  // namespace
