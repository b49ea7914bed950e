// SPDX-License-Identifier: MIT
#include <pthread.h>
#include <sys/resource.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

#include "platform/zuapal/tThread.h"
#include "platform/zuapal/tThreadController.h"

namespace {

using zuapal::tStatus;
using zuapal::tThread;
using zuapal::tThreadController;

// A body that reports its thread's name and can be held until released.
class Body : public zuapal::iThread {
 public:
  // Reads the name of the thread it runs on, publishes it with the run count, then blocks while
  // hold_ is set. Without a hold the predicate is already true and the wait returns at once.
  void run() override {
    // A Linux thread name has at most 15 characters and a terminator, so 32 bytes are enough.
    char name[32] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    std::unique_lock lock(mutex_);
    // Name and count change under one lock, so whoever sees the new count in waitForRuns also sees
    // the name that belongs to it.
    name_ = name;
    ++runs_;
    // One condition variable serves both waitForRuns and the hold, so all waiters are woken and
    // each checks its own predicate.
    changed_.notify_all();
    changed_.wait(lock, [this] { return !hold_; });
  }
  // Has to be called before the thread starts, or run may already have passed its wait. No
  // notification is needed, since setting the flag cannot satisfy either predicate.
  void hold() {
    std::lock_guard lock(mutex_);
    hold_ = true;
  }
  void release() {
    std::lock_guard lock(mutex_);
    hold_ = false;
    changed_.notify_all();
  }
  // Returns when run has been entered count times, not when it has finished. Together with hold
  // this gives a thread known to be alive.
  void waitForRuns(int count) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return runs_ >= count; });
  }
  int runs() {
    std::lock_guard lock(mutex_);
    return runs_;
  }
  std::string name() {
    std::lock_guard lock(mutex_);
    return name_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool hold_ = false;
  int runs_ = 0;
  std::string name_;
};

// join clears joinable but leaves valid set, and that is the state from which the same controller
// can start again.
TEST(ThreadController, RunsAgainAfterJoin) {
  Body body;
  tThreadController controller;
  tStatus status;
  controller.start(body, status);
  controller.join();
  controller.start(body, status);
  controller.join();
  EXPECT_EQ(status.code, 0);
  EXPECT_EQ(body.runs(), 2);
  // The start overload without a name calls the thread "zuVarnok".
  EXPECT_EQ(body.name(), "zuVarnok");
  EXPECT_TRUE(controller.thread().valid);
  EXPECT_FALSE(controller.thread().joinable);
}

TEST(ThreadController, SecondStartWithoutJoinFails) {
  Body body;
  // Keeps the first thread running, so the second start surely meets one that has not been joined.
  body.hold();
  tThreadController controller;
  tStatus status;
  controller.start(body, 0, "a name longer than fifteen", status);
  body.waitForRuns(1);
  controller.start(body, status);
  EXPECT_EQ(status.code, -52016);
  // Line and file are compared with literals, so the status must carry exactly these values
  // wherever the check stands in the source.
  EXPECT_EQ(status.line, 56u);
  EXPECT_STREQ(status.file, "zuapal\\protons\\thread\\tThreadController");
  EXPECT_TRUE(controller.thread().joinable);  // the first one still runs
  body.release();
  controller.join();
  EXPECT_EQ(body.runs(), 1);
  // The 25-character name is cut to its first 15, the most Linux accepts.
  EXPECT_EQ(body.name(), "a name longer t");
}

// Runs on the created thread while the test thread may read the counter, hence the atomic.
void countRun(void* counter) { ++*static_cast<std::atomic<int>*>(counter); }

TEST(Thread, PriorityFollowsTheRequest) {
  Body body;
  body.hold();
  tThreadController controller;
  tStatus status;
  controller.start(body, -3, "low", status);
  // The priority is read from a live thread; the hold keeps it from ending before the check.
  body.waitForRuns(1);
  EXPECT_EQ(status.code, 0);
  EXPECT_EQ(controller.thread().getPriority(), -3);
  body.release();
  controller.join();
}

// A caller that runs niced: priority 0 is what its new thread already has,
// so the thread keeps the caller's nice value and nothing is refused.
TEST(Thread, PriorityZeroFromANicedCallerNeedsNoChange) {
  std::thread caller([] {
    const auto self = static_cast<id_t>(::gettid());
    // On Linux this changes the nice value of the calling thread alone, which is why the test runs
    // in its own std::thread. A failed assertion leaves only the lambda, and the join outside
    // still happens.
    ASSERT_EQ(::setpriority(PRIO_PROCESS, self, ::getpriority(PRIO_PROCESS, self) + 5), 0);
    // Read back instead of computed, because the kernel limits nice values to 19.
    const int callerNice = ::getpriority(PRIO_PROCESS, self);
    Body body;
    body.hold();
    tThreadController controller;
    tStatus status;
    controller.start(body, 0, "niced", status);
    body.waitForRuns(1);
    EXPECT_EQ(status.code, 0);
    EXPECT_EQ(controller.thread().getPriority(), 0);
    // The priority reads 0 although the nice value may be, say, 5: it is relative to the creating
    // thread, not the absolute kernel value.
    EXPECT_EQ(::getpriority(PRIO_PROCESS, static_cast<id_t>(controller.thread().threadId)), callerNice);
    body.release();
    controller.join();
  });
  caller.join();
}

TEST(Thread, PriorityFailures) {
  tThread idle;
  tStatus noHandle;
  EXPECT_EQ(idle.getPriority(), 0);
  // Without a thread, reading the priority gives 0 quietly, but setting it has to report an error.
  idle.setPriority(1, noHandle);
  EXPECT_EQ(noHandle.code, -52010);
  EXPECT_EQ(noHandle.line, 968u);
  EXPECT_STREQ(noHandle.file, "zuapal/quarks/thread");

  // A refused priority fails the create, and the routine never runs.
  std::atomic<int> runs{0};
  tThread refused;
  tStatus status;
  refused.create(&countRun, &runs, 99, "refused", status);
  EXPECT_EQ(status.code, -52008);
  EXPECT_EQ(status.line, 975u);
  EXPECT_FALSE(refused.valid);
  EXPECT_FALSE(refused.joinable);
  // Both calls must return for a thread whose creation failed, so callers can clean up without
  // checking first.
  refused.join();
  refused.close();
  EXPECT_EQ(runs.load(), 0);
}

TEST(Thread, CreateWithFailedStatusDoesNothing) {
  std::atomic<int> runs{0};
  tThread thread;
  tStatus status;
  status.code = -1;
  thread.create(&countRun, &runs, 0, "x", status);
  EXPECT_FALSE(thread.valid);
  EXPECT_EQ(runs.load(), 0);
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// No room for another stack in the address space: the creation fails.
int createWithoutAddressSpace() {
  long pages = 0;
  long resident = 0;
  FILE* statm = std::fopen("/proc/self/statm", "r");
  // The result becomes the child's exit code and names the step that failed: 2 for reading the
  // sizes, 3 for setting the limit, 1 for a wrong status after create.
  if (statm == nullptr || std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) return 2;
  std::fclose(statm);
  // The first number in statm is the mapped size in pages. With 5000 pages of 4096 bytes the limit
  // is 20,480,000 + 1,048,576 bytes; the spare 1 MiB is too little for a usual thread stack of
  // several MiB.
  const rlim_t limit = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (1 << 20);
  const rlimit bounded{limit, limit};
  if (setrlimit(RLIMIT_AS, &bounded) != 0) return 3;
  std::atomic<int> runs{0};
  tThread thread;
  tStatus status;
  thread.create(&countRun, &runs, 0, "x", status);
  return status.code == -52008 && status.line == 536 && !thread.valid ? 0 : 1;
}

TEST(ThreadDeathTest, CreationFailureIsReported) {
  if (kSanitized) GTEST_SKIP() << "sanitizers need the address space";
  // EXPECT_EXIT runs its statement in a child process, so the lowered limit does not reach the
  // other tests. _exit ends the child without running exit handlers under that limit.
  EXPECT_EXIT(_exit(createWithoutAddressSpace()), testing::ExitedWithCode(0), "");
}

}  // namespace
