// SPDX-License-Identifier: MIT
// One deadline per call: while another process holds the device-numbering
// lock, every call of a multi-threaded program and a fork in it return
// within the lock limit (plus a margin for the work around the waits),
// however many threads queue up for the lock. Before, each thread waited
// the whole limit after the one ahead of it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "installation/DeviceNumbers.h"
#include "support/ChildProcess.h"
#include "sysapi/SysApiRoot.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kLimitMs = 1000;
// Room for the first open's own work (the framework's start, the files);
// far below a second wait of the limit.
constexpr int kMarginMs = 900;

struct CacheRoot : zutest::SysApiRoot {
  CacheRoot() { device("pxi", zutest::pxiDevice()); }
  fs::path marker() const { return path() / "Shared Memory/slid/zuVarnok_DevMgmtMutex"; }
};

constexpr const char* kHolderName = "numberkeeper";

long msSince(Clock::time_point start) {
  return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

// Another process that takes the write lock on the marker and keeps it
// until the test ends.
class LockHolder {
 public:
  explicit LockHolder(const fs::path& marker) {
    int ready[2];
    if (::pipe(ready) != 0 || ::pipe(release_) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::prctl(PR_SET_NAME, kHolderName);
      ::alarm(60);
      ::close(release_[1]);
      const int fd = ::open(marker.c_str(), O_RDWR | O_CLOEXEC);
      struct flock range {};
      range.l_type = F_WRLCK;
      range.l_whence = SEEK_SET;
      const char held = fd >= 0 && ::fcntl(fd, F_SETLK, &range) == 0 ? 'y' : 'n';
      if (::write(ready[1], &held, 1) != 1) ::_exit(2);
      char byte;
      (void)!::read(release_[0], &byte, 1);
      ::_exit(0);
    }
    ::close(ready[1]);
    char held = 'n';
    holds_ = pid_ > 0 && ::read(ready[0], &held, 1) == 1 && held == 'y';
    ::close(ready[0]);
  }
  ~LockHolder() {
    ::close(release_[1]);
    ::close(release_[0]);
    if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
  }
  bool holds() const { return holds_; }
  pid_t pid() const { return pid_; }

 private:
  int release_[2] = {-1, -1};
  pid_t pid_ = -1;
  bool holds_ = false;
};

TEST(LockDeadline, EightThreadsAndAForkWhileAnotherProcessHoldsTheLock) {
  CacheRoot root;
  // The files exist; nobody holds the numbering.
  ASSERT_TRUE(zutest::runInChild([](std::string&) { return zutest::listDeviceNumbers().status == 0 ? 0 : 1; })
                  .succeeded());
  const LockHolder holder(root.marker());
  ASSERT_TRUE(holder.holds());
  const pid_t holderPid = holder.pid();
  const zutest::ChildEnd end = zutest::runInChild([holderPid](std::string& report) {
    setenv("ZUVARNOK_LOCK_WAIT_MS", std::to_string(kLimitMs).c_str(), 1);
    constexpr int kThreads = 8;
    std::vector<zutest::Listing> listings(kThreads);
    std::vector<long> took(kThreads);
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&, t] {
        ++ready;
        while (ready.load() < kThreads + 1) std::this_thread::yield();
        const Clock::time_point start = Clock::now();
        listings[t] = zutest::listDeviceNumbers();
        took[t] = msSince(start);
      });
    }
    ++ready;
    // Fork while the threads are inside their calls, waiting.
    std::this_thread::sleep_for(std::chrono::milliseconds(kLimitMs / 4));
    const Clock::time_point forkStart = Clock::now();
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    const long forkTook = msSince(forkStart);
    for (std::thread& thread : threads) thread.join();
    ::waitpid(child, nullptr, 0);
    int failures = 0;
    for (int t = 0; t < kThreads; ++t) {
      report += "thread " + std::to_string(t) + ": " + std::to_string(took[t]) + " ms, " +
                listings[t].describe().substr(0, 300) + "\n";
      // Waited for the lock and gave up, within the limit.
      if (listings[t].status != -52008 || took[t] > kLimitMs + kMarginMs) ++failures;
      // Every thread's text names the limit and the holder, whether it
      // waited for the other process or queued behind a thread that did.
      if (listings[t].errorText.find("Wait Limit: " + std::to_string(kLimitMs) + " ms") == std::string::npos ||
          listings[t].errorText.find("Lock Holder: process " + std::to_string(holderPid) + " (" + kHolderName +
                                     ")") == std::string::npos) {
        ++failures;
      }
    }
    report += "fork: " + std::to_string(forkTook) + " ms\n";
    if (child < 0 || forkTook > kLimitMs + kMarginMs) ++failures;
    return failures;
  });
  EXPECT_TRUE(end.succeeded()) << end.describe();
}

// The description of a lock another process keeps, through both
// description exports, with the sample tree's explanation texts: the lock
// file, the holder by pid and command name, the limit with its source and
// what to do.
TEST(LockDeadline, TheDescriptionNamesTheHolderTheLimitAndWhatToDo) {
  CacheRoot root;
  fs::copy(ZU_SAMPLE_ERRORS, root.path() / "system/errors", fs::copy_options::recursive);
  ASSERT_TRUE(zutest::runInChild([](std::string&) { return zutest::listDeviceNumbers().status == 0 ? 0 : 1; })
                  .succeeded());
  const LockHolder holder(root.marker());
  ASSERT_TRUE(holder.holds());
  const std::string pid = std::to_string(holder.pid());
  const std::vector<std::string> expected = {
      "another process kept a lock of the device cache for longer than the wait limit",
      "File Path: " + root.marker().string() + "\n",
      "Lock Holder: process " + pid + " (" + kHolderName + ")\n",
      "Wait Limit: 150 ms, from ZUVARNOK_LOCK_WAIT_MS=150\n",
      "What to Do: try again when process " + pid + " has finished with the device numbering",
      "ps -o pid,stat,cmd -p " + pid,
      "set ZUVARNOK_LOCK_WAIT_MS (1 to 3600000 ms)",
  };
  const zutest::ChildEnd end = zutest::runInChild([&](std::string& report) {
    setenv("ZUVARNOK_LOCK_WAIT_MS", "150", 1);
    const zutest::Listing wirebench = zutest::listDeviceNumbers();
    ViSession handle = 0;
    ViInt32 count = 0;
    const ViStatus plain = zuVarnok_OpenInstalledDevicesSession("dmm", &handle, &count);
    char extended[4096] = {};
    zuVarnok_GetExtendedErrorInfo(sizeof extended, extended);
    report = "wirebench: " + wirebench.describe() + "\nextended (" + std::to_string(plain) + "): " + extended;
    int missing = wirebench.status == -52008 && plain == -52008 ? 0 : 1;
    for (const std::string& text : {wirebench.errorText, std::string(extended)}) {
      for (const std::string& part : expected) missing += text.find(part) == std::string::npos ? 1 : 0;
    }
    return missing;
  });
  EXPECT_TRUE(end.succeeded()) << end.describe();
}

}  // namespace
