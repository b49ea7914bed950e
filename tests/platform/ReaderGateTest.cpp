// SPDX-License-Identifier: MIT
// The readers' gate: nobody passes while it is shut, the one who shut it
// sees every pass that got through, and thread slots go back when threads end.
#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <thread>
#include <vector>

#include "platform/ReaderGate.h"

namespace {

using zusync::ReaderGate;

// Readers check a pair the writer changes only with the gate shut and
// empty; a pass the writer missed would see the pair torn (and TSan a race).
TEST(ReaderGate, NoReaderIsInsideWhileTheWriterChangesWhatItGuards) {
  ReaderGate gate;
  long first = 0;
  long second = 0;
  std::atomic<bool> done{false};
  std::atomic<long> torn{0};
  std::atomic<long> passes{0};
  std::vector<std::thread> readers;
  for (int i = 0; i < 4; ++i) {
    readers.emplace_back([&] {
      const size_t slot = zusync::threadSlot();
      for (unsigned turn = 1; !done.load(); ++turn) {
        // Readers give way now and then: on a machine of few cores the
        // writer needs the processor to get on.
        if (!gate.tryEnter(slot)) {
          std::this_thread::yield();
          continue;
        }
        if (first != second) torn.fetch_add(1);
        passes.fetch_add(1, std::memory_order_relaxed);
        gate.leave(slot);
        if (turn % 64 == 0) std::this_thread::yield();
      }
    });
  }
  for (int change = 0; change < 2000; ++change) {
    gate.shut();
    while (gate.inside() != 0) std::this_thread::yield();
    ++first;
    // The pair torn for a while, long enough for a reader that got in to see.
    for (int wait = 0; wait < 2000 && !done.load(std::memory_order_relaxed); ++wait) {
    }
    std::this_thread::yield();
    ++second;
    gate.reopen();
    std::this_thread::yield();  // the readers' turn, on one core too
  }
  done = true;
  for (std::thread& reader : readers) reader.join();
  EXPECT_EQ(torn.load(), 0);
  EXPECT_GT(passes.load(), 0);
}

TEST(ReaderGate, StaysShutUntilEveryoneWhoShutItReopens) {
  ReaderGate gate;
  const size_t slot = zusync::threadSlot();
  gate.shut();
  gate.shut();
  EXPECT_FALSE(gate.tryEnter(slot));
  gate.reopen();
  EXPECT_FALSE(gate.tryEnter(slot));
  EXPECT_EQ(gate.inside(), 0u);
  gate.reopen();
  ASSERT_TRUE(gate.tryEnter(slot));
  ASSERT_TRUE(gate.tryEnter(slot));  // nested on one thread
  EXPECT_EQ(gate.inside(), 2u);
  gate.leave(slot);
  gate.leave(slot);
  EXPECT_EQ(gate.inside(), 0u);
}

// More threads inside at once than there are slots: the rest share one,
// and every pass is still counted.
TEST(ReaderGate, CountsEveryThreadInsideBeyondTheSlots) {
  ReaderGate gate;
  const size_t threads = zusync::kThreadSlots + 8;
  std::barrier inside(static_cast<std::ptrdiff_t>(threads) + 1);
  std::barrier leave(static_cast<std::ptrdiff_t>(threads) + 1);
  std::atomic<size_t> shared{0};
  std::vector<std::thread> readers;
  for (size_t i = 0; i < threads; ++i) {
    readers.emplace_back([&] {
      const size_t slot = zusync::threadSlot();
      if (slot == zusync::kSharedSlot) shared.fetch_add(1);
      EXPECT_TRUE(gate.tryEnter(slot));
      inside.arrive_and_wait();
      leave.arrive_and_wait();
      gate.leave(slot);
    });
  }
  inside.arrive_and_wait();
  EXPECT_EQ(gate.inside(), threads);
  EXPECT_GE(shared.load(), 8u);
  leave.arrive_and_wait();
  for (std::thread& reader : readers) reader.join();
  EXPECT_EQ(gate.inside(), 0u);
}

// A thread's slot is free again once it has ended: threads one after the
// other, many more than there are slots, each get a slot of their own.
TEST(ReaderGate, AnEndedThreadGivesItsSlotBack) {
  for (size_t i = 0; i < 3 * zusync::kThreadSlots; ++i) {
    size_t slot = zusync::kSharedSlot;
    std::thread([&] { slot = zusync::threadSlot(); }).join();
    ASSERT_LT(slot, zusync::kThreadSlots) << "thread " << i;
  }
}

}  // namespace
