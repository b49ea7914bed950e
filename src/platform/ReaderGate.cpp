// SPDX-License-Identifier: MIT
#include "platform/ReaderGate.h"

#include <linux/membarrier.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>

namespace zusync {

constinit thread_local size_t detail::ownSlot = detail::kNoSlotYet;

namespace {

using detail::ownSlot;

constexpr size_t kWords = kThreadSlots / 64;
std::array<std::atomic<uint64_t>, kWords> taken{};

long membarrier(int command) { return ::syscall(__NR_membarrier, command, 0, 0); }

bool registerExpedited() {
  const long commands = membarrier(MEMBARRIER_CMD_QUERY);
  if (commands < 0 || (commands & MEMBARRIER_CMD_PRIVATE_EXPEDITED) == 0) return false;
  return membarrier(MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED) == 0;
}

// Every other running thread of the process executes a full fence.
void fenceEveryThread() {
  if (membarrier(MEMBARRIER_CMD_PRIVATE_EXPEDITED) == 0) return;
  // A forked child may have to register again.
  if (membarrier(MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED) == 0 &&
      membarrier(MEMBARRIER_CMD_PRIVATE_EXPEDITED) == 0) {
    return;
  }
  // The slow command every membarrier kernel has; without any, the gate
  // cannot keep its promise.
  if (membarrier(MEMBARRIER_CMD_GLOBAL) != 0) std::abort();
}

void giveBack(size_t slot) {
  taken[slot / 64].fetch_and(~(uint64_t{1} << (slot % 64)), std::memory_order_release);
}

// Gives the slot back when the thread ends; calls made later in its end
// count on the shared slot. A key's destructor rather than a thread_local
// one: registering that allocates, and a failure there aborts.
void releaseAtExit(void*) {
  if (ownSlot < kThreadSlots) giveBack(ownSlot);
  ownSlot = kSharedSlot;
}

// Made on first use; deleted when the library is unloaded, so that no
// thread calls into it when it ends.
struct ExitKey {
  pthread_key_t key{};
  bool made = ::pthread_key_create(&key, releaseAtExit) == 0;
  ~ExitKey() {
    if (made) ::pthread_key_delete(key);
  }
};

const ExitKey& exitKey() {
  static const ExitKey made;
  return made;
}

size_t claimSlot() {
  for (size_t word = 0; word < kWords; ++word) {
    uint64_t bits = taken[word].load(std::memory_order_relaxed);
    while (~bits != 0) {
      const int free = __builtin_ctzll(~bits);
      // In one order with shut()'s look at the slots (othersHoldSlots).
      if (taken[word].compare_exchange_weak(bits, bits | (uint64_t{1} << free), std::memory_order_seq_cst)) {
        return word * 64 + static_cast<size_t>(free);
      }
    }
  }
  return kSharedSlot;
}

// A forked child has only the thread that forked: the slots of the others
// are free again.
void freeOthersInChild() {
  for (auto& word : taken) word.store(0, std::memory_order_relaxed);
  if (ownSlot < kThreadSlots) {
    taken[ownSlot / 64].store(uint64_t{1} << (ownSlot % 64), std::memory_order_relaxed);
  }
}

struct ChildRegistration {
  ChildRegistration() { ::pthread_atfork(nullptr, nullptr, freeOthersInChild); }
} childRegistration;

// Whether a thread other than the caller holds a slot of its own. One that
// takes a slot after this look passes after the gate was shut (the slot's
// taking and the shut count are in one order), and so sees it shut.
bool othersHoldSlots() {
  const size_t own = ownSlot;
  for (size_t word = 0; word < kWords; ++word) {
    uint64_t bits = taken[word].load(std::memory_order_seq_cst);
    if (own < kThreadSlots && own / 64 == word) bits &= ~(uint64_t{1} << (own % 64));
    if (bits != 0) return true;
  }
  return false;
}

}  // namespace

size_t detail::takeSlot() {
  // Without the release at exit, a slot would stay taken for ever.
  const ExitKey& key = exitKey();
  if (!key.made || ::pthread_setspecific(key.key, &key) != 0) {
    ownSlot = kSharedSlot;
    return ownSlot;
  }
  ownSlot = claimSlot();
  return ownSlot;
}

constinit std::atomic<uint8_t> detail::fenceMode{0};

uint8_t detail::findFenceMode() {
  static const uint8_t mode = registerExpedited() ? 2 : 1;
  fenceMode.store(mode, std::memory_order_release);
  return mode;
}

void ReaderGate::shut() {
  shut_.fetch_add(1, std::memory_order_seq_cst);
  // No other thread counting on a slot of its own: none passes without a
  // fence, and there is nothing to make visible.
  if (passingIsFenceFree() && othersHoldSlots()) fenceEveryThread();
}

uint32_t ReaderGate::inside() const {
  uint32_t count = 0;
  for (const Slot& slot : slots_) count += slot.count.load(std::memory_order_seq_cst);
  return count;
}

void ReaderGate::resetInChild(size_t slot, uint32_t own) {
  for (Slot& each : slots_) each.count.store(0, std::memory_order_relaxed);
  slots_[slot].count.store(own, std::memory_order_relaxed);
  shut_.store(0, std::memory_order_release);
}

}  // namespace zusync
