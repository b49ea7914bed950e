// SPDX-License-Identifier: MIT
#include "atat/SessionManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

// Adds one to the caller's counter when it is destroyed, which lets a test see the moment the last
// reference goes. The counter must outlive the session, and it is atomic because that last
// reference may be dropped on another thread. Without a counter nothing is recorded.
class NamedSession : public atat::Session {
 public:
  explicit NamedSession(std::string name, std::atomic<int>* destroyed = nullptr)
      : name_(std::move(name)), destroyed_(destroyed) {}
  ~NamedSession() override {
    if (destroyed_ != nullptr) ++*destroyed_;
  }
  std::string name() const override { return name_; }

 private:
  std::string name_;
  std::atomic<int>* destroyed_;
};

using BaseManager = atat::SessionManager<unsigned long, NamedSession>;

// The table leaves its sessions open when it goes, as it does at unload;
// a test closes what it opened so that nothing leaks.
class Manager : public BaseManager {
 public:
  // Runs before the base destructor, while the table still exists. Handles are tried from 1 to 63
  // until the table is empty, then the greatest one, which the wrap-around test issues. A test
  // that leaves other handles open has to extend this range. Removing a handle that is not there
  // does no harm.
  ~Manager() {
    lock();
    for (uint32_t h = 1; size() > 0 && h < 64; ++h) remove(h);
    remove(4294967295u);
    unlock();
  }
};

// Returns the new handle, or 0 when the name is refused. The local reference ends with the
// function, so an accepted session lives on through the table's entry alone, while a refused one
// is destroyed on return.
uint32_t addSession(Manager& m, const std::string& name) {
  atat::SessionRef<NamedSession> s(new NamedSession(name));
  m.lock();
  const uint32_t h = m.add(*s);
  m.unlock();
  return h;
}

}  // namespace

TEST(SessionManager, HandlesAreSequentialAndNotReusedAfterClose) {
  Manager m;
  EXPECT_EQ(addSession(m, "a"), 1u);
  EXPECT_EQ(addSession(m, "b"), 2u);
  m.lock();
  EXPECT_TRUE(m.remove(1));
  EXPECT_FALSE(m.remove(1));
  m.unlock();
  // The numbering goes on at 3 although 1 is free, so an old handle does not come to mean a new
  // session.
  EXPECT_EQ(addSession(m, "c"), 3u);
  EXPECT_FALSE(m.lookup(1));
  EXPECT_EQ(m.lookup(3)->name(), "c");
}

TEST(SessionManager, DuplicateNameIgnoringCaseIsRefused) {
  Manager m;
  EXPECT_EQ(addSession(m, "Name-1"), 1u);
  EXPECT_EQ(addSession(m, "nAME-1"), 0u);
  // Only the beginning matches "Name-1", which is not enough to count as a duplicate.
  EXPECT_EQ(addSession(m, "Name-10"), 2u);
  EXPECT_EQ(m.size(), 2u);
}

TEST(SessionManager, WrapAroundSkipsHandlesInUse) {
  Manager m;
  ASSERT_EQ(addSession(m, "one"), 1u);
  ASSERT_EQ(addSession(m, "two"), 2u);
  // The counter is put at the greatest 32-bit value, so the next add takes it and the one after
  // that has to wrap.
  m.setNextHandleForTesting(4294967295u);
  EXPECT_EQ(addSession(m, "max"), 4294967295u);
  // 0 is never issued, 1 and 2 are in use.
  EXPECT_EQ(addSession(m, "next"), 3u);
}

TEST(SessionManager, RefusedSessionIsDestroyedWithItsLastReference) {
  std::atomic<int> destroyed{0};
  Manager m;
  {
    atat::SessionRef<NamedSession> keep(new NamedSession("x", &destroyed));
    m.lock();
    m.add(*keep);
    m.unlock();
    // "X" equals "x" when case is ignored, so add refuses it. This reference is then the only one,
    // and the end of the block destroys the session, while "x" survives through its entry.
    atat::SessionRef<NamedSession> dup(new NamedSession("X", &destroyed));
    m.lock();
    EXPECT_EQ(m.add(*dup), 0u);
    m.unlock();
  }
  EXPECT_EQ(destroyed.load(), 1);  // the refused one
  m.lock();
  // The table's reference is handed to the caller, so the session is destroyed by the reset below,
  // after the lock was released, and not inside remove.
  auto removed = m.remove(1);
  m.unlock();
  removed.reset();
  EXPECT_EQ(destroyed.load(), 2);
}

TEST(SessionManager, LookupsFromTwoThreadsShareTheSession) {
  Manager m;
  addSession(m, "shared");
  NamedSession* seen[2] = {};
  // The reference is dropped at once and the bare pointer kept. That is enough here, since the
  // table's entry keeps the session alive and the pointers are only compared.
  std::thread a([&] { seen[0] = m.lookup(1).get(); });
  std::thread b([&] { seen[1] = m.lookup(1).get(); });
  a.join();
  b.join();
  EXPECT_NE(seen[0], nullptr);
  EXPECT_EQ(seen[0], seen[1]);
}

TEST(SessionWait, WaitsUntilOtherReferencesAreGone) {
  atat::SessionRef<NamedSession> mine(new NamedSession("w"));
  std::atomic<bool> released{false};
  // Held through a pointer so that the other thread can drop this reference at a moment of its
  // choosing.
  auto other = std::make_unique<atat::SessionRef<NamedSession>>(mine);
  std::thread holder([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Set before the reference goes. The other way round, the waiting thread could return and read
    // false although it waited correctly.
    released = true;
    other.reset();
  });
  mine->waitUntilRefCountIsOne();
  EXPECT_TRUE(released.load());
  EXPECT_EQ(mine->referenceCount(), 1u);
  holder.join();
}

TEST(SessionManager, ALookedUpSessionOutlivesItsEntryUntilTheLastReference) {
  std::atomic<int> destroyed{0};
  Manager m;
  {
    atat::SessionRef<NamedSession> s(new NamedSession("kept", &destroyed));
    m.lock();
    m.add(*s);
    m.unlock();
  }
  auto looked = m.lookup(1);
  auto copied = looked;
  EXPECT_EQ(looked->referenceCount(), 3u);  // the entry and two borrowed
  m.lock();
  auto removed = m.remove(1);
  m.unlock();
  removed.reset();
  // The entry's reference is gone, yet the two borrowed ones keep the session: 3 less 1 leaves 2.
  EXPECT_EQ(destroyed.load(), 0);
  EXPECT_EQ(copied->referenceCount(), 2u);
  // Copies now are ordinary references.
  auto late = copied;
  looked.reset();
  copied.reset();
  EXPECT_EQ(destroyed.load(), 0);
  EXPECT_EQ(late->referenceCount(), 1u);
  late.reset();
  EXPECT_EQ(destroyed.load(), 1);
}

TEST(SessionManager, LookupUnderTheLockOnItsOwnThreadAndAfterItOnOthers) {
  Manager m;
  addSession(m, "a");
  m.lock();
  EXPECT_TRUE(m.lookup(1));  // the lock is recursive for its holder
  std::atomic<bool> found{false};
  std::thread other([&] { found = static_cast<bool>(m.lookup(1)); });
  // Gives the other thread time to reach its lookup. If it starts late, the check below still
  // holds, because it cannot find anything before the unlock.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(found.load());  // still waiting for the writer
  m.unlock();
  other.join();
  EXPECT_TRUE(found.load());
}

TEST(SessionManager, ManyThreadsLookingUpWhileSessionsComeAndGo) {
  std::atomic<int> destroyed{0};
  Manager m;
  std::atomic<bool> stop{false};
  // Starts at 0, which is not issued as a handle, so the readers find nothing until the first
  // session is added.
  std::atomic<uint32_t> current{0};
  std::vector<std::thread> readers;
  for (int t = 0; t < 4; ++t) {
    readers.emplace_back([&] {
      while (!stop) {
        // A miss is normal here: the handle may have been removed since it was published.
        if (auto s = m.lookup(current)) {
          auto copy = s;
          EXPECT_FALSE(copy->name().empty());
        }
      }
    });
  }
  for (int i = 0; i < 200; ++i) {
    atat::SessionRef<NamedSession> s(new NamedSession("s" + std::to_string(i), &destroyed));
    m.lock();
    const uint32_t h = m.add(*s);
    m.unlock();
    current = h;
    // This thread's own reference has to go first, or the wait below would not come down to one.
    s.reset();
    m.lock();
    auto removed = m.remove(h);
    m.unlock();
    // The entry is already removed, so no new lookup can reach the session and the count can only
    // settle. The last reference then ends with this pass, which makes the total of 200 exact.
    removed->waitUntilRefCountIsOne();
  }
  stop = true;
  for (auto& reader : readers) reader.join();
  EXPECT_EQ(destroyed.load(), 200);
}
