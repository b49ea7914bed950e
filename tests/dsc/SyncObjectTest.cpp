// SPDX-License-Identifier: MIT
#include "platform/dsc/CzuCS.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

TEST(CzuCS, IsRecursiveAndExcludesOtherThreads) {
  Toolcrib::CzuCS section;
  ASSERT_TRUE(section.lock(0xFFFFFFFFu));
  ASSERT_TRUE(section.lock(0));  // same thread again: no block
  std::atomic<bool> released{false};
  std::atomic<bool> sawReleased{false};
  std::thread other([&] {
    section.lock(0xFFFFFFFFu);
    sawReleased = released.load();
    section.unlock();
  });
  section.unlock();
  // Held once more: give the other thread every chance to get in wrongly.
  for (int i = 0; i < 1000; ++i) std::this_thread::yield();
  released = true;
  section.unlock();
  other.join();
  EXPECT_TRUE(sawReleased.load());
}

TEST(CzuSyncObject, FlagStartsFalseAndEchoes) {
  Toolcrib::CzuCS section;
  Toolcrib::CzuSyncObject& base = section;
  EXPECT_TRUE(base.setFlag(true));
  EXPECT_FALSE(base.setFlag(false));
}

}  // namespace
