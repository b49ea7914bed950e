// SPDX-License-Identifier: MIT
#pragma once
// A gate that many threads pass through at once and one now and then
// shuts to wait until nobody is inside (fork, the session table's writer).
// Passing takes no locked instruction: each thread counts itself on a
// cache line of its own, and the one who shuts makes every running
// thread's earlier stores visible with one membarrier(2) call before it
// counts (the asymmetric form of the store-then-load fence both sides
// need). Where the kernel refuses membarrier, passing takes a full fence.
//
// Threads beyond kThreadSlots, and threads that are ending, share one
// line and count on it with locked instructions.
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace zusync {

inline constexpr size_t kThreadSlots = 128;
inline constexpr size_t kSharedSlot = kThreadSlots;

namespace detail {
inline constexpr size_t kNoSlotYet = ~size_t{0};
extern constinit thread_local size_t ownSlot;
size_t takeSlot();
}  // namespace detail

// This thread's slot: a number below kThreadSlots of its own, taken on its
// first call and given back when the thread ends, or kSharedSlot.
inline size_t threadSlot() {
  const size_t slot = detail::ownSlot;
  return slot != detail::kNoSlotYet ? slot : detail::takeSlot();
}

namespace detail {
// 0 until first asked, then for good 1 (passing takes a full fence) or 2
// (passing needs none: membarrier's private expedited command works).
extern constinit std::atomic<uint8_t> fenceMode;
uint8_t findFenceMode();
}  // namespace detail

// Whether passing needs no fence; the same answer for every thread.
inline bool passingIsFenceFree() {
  uint8_t mode = detail::fenceMode.load(std::memory_order_acquire);
  if (mode == 0) mode = detail::findFenceMode();
  return mode == 2;
}

// Constant-initialised, so that a gate is whole before any code runs.
class ReaderGate {
 public:
  // Counts the caller in on its slot; false, with nothing counted, while
  // the gate is shut.
  bool tryEnter(size_t slot) {
    std::atomic<uint32_t>& count = slots_[slot].count;
    if (slot != kSharedSlot && passingIsFenceFree()) {
      count.store(count.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
      // The store stays before the load in program order; shut() orders
      // them on the processor.
      std::atomic_signal_fence(std::memory_order_seq_cst);
    } else {
      count.fetch_add(1, std::memory_order_seq_cst);
    }
    if (shut_.load(std::memory_order_seq_cst) == 0) return true;
    leave(slot);
    return false;
  }

  void leave(size_t slot) {
    std::atomic<uint32_t>& count = slots_[slot].count;
    if (slot != kSharedSlot && passingIsFenceFree()) {
      count.store(count.load(std::memory_order_relaxed) - 1, std::memory_order_release);
    } else {
      count.fetch_sub(1, std::memory_order_release);
    }
  }

  // Shuts the gate: no tryEnter succeeds until as many reopen calls as
  // shut calls (several threads may fork at once), and inside() then
  // counts every pass that did get through.
  void shut();
  void reopen() { shut_.fetch_sub(1, std::memory_order_release); }
  bool isShut() const { return shut_.load(std::memory_order_acquire) != 0; }
  // The passes inside, every slot added up.
  uint32_t inside() const;

  // In a forked child, where the only thread is the one that forked:
  // every count goes but `own` passes on its slot, and the gate opens.
  void resetInChild(size_t slot, uint32_t own);

 private:
  struct alignas(64) Slot {
    std::atomic<uint32_t> count{0};
  };

  std::atomic<uint32_t> shut_{0};
  std::array<Slot, kThreadSlots + 1> slots_;
};

}  // namespace zusync
