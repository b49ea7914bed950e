// SPDX-License-Identifier: MIT
#pragma once
// The process-wide table from handles to sessions.
// Threads: add, remove and lookup may run at once on any threads; lookups
// share the table, add and remove hold it alone.
#include <array>
#include <atomic>
#include <cstdint>
#include <limits>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "atat/Session.h"
#include "platform/AsciiCase.h"

namespace atat {

template <typename Handle, typename S>
class SessionManager {
 public:
  using Reference = SessionRef<S>;
  static constexpr uint64_t kMaxEntries = std::numeric_limits<uint32_t>::max();

  // The table's lock is a reader-writer lock: open and close take it
  // exclusively here (recursively, as a recursive mutex would be taken),
  // lookups share it, each entering on a stripe of its own thread, so that
  // getters on many threads do not all write to one lock word.
  void lock() {
    writer_.lock();
    if (depth_++ == 0) {
      owner_.store(std::this_thread::get_id(), std::memory_order_relaxed);
      writing_.store(true, std::memory_order_seq_cst);
      for (const ReaderStripe& stripe : readers_) {
        while (stripe.readers.load(std::memory_order_seq_cst) != 0) std::this_thread::yield();
      }
    }
  }
  void unlock() {
    if (--depth_ == 0) {
      owner_.store(std::thread::id(), std::memory_order_relaxed);
      writing_.store(false, std::memory_order_release);
    }
    writer_.unlock();
  }

  // Caller holds the lock. Returns 0 when the table is full or a session of
  // the same name (ignoring case) is registered.
  uint32_t add(S& session) {
    std::lock_guard guard(*this);
    // A spent counter (0, the table was full) refuses too: 0 is never issued.
    if (entries_.size() >= kMaxEntries || nextHandle_ == 0) return 0;
    const std::string name = session.name();
    for (const auto& entry : entries_) {
      if (sameNameIgnoringCase(entry.second->name(), name)) return 0;
    }
    const uint32_t handle = nextHandle_;
    entries_.emplace_back(handle, Reference(&session));
    if (entries_.size() < kMaxEntries) {
      do {
        if (++nextHandle_ == 0) nextHandle_ = 1;
      } while (inUse(nextHandle_));
    } else {
      nextHandle_ = 0;
    }
    return handle;
  }

  // A borrowed reference (Session::borrow), taken while the lock is shared.
  Reference lookup(uint32_t handle) {
    if (owner_.load(std::memory_order_relaxed) == std::this_thread::get_id()) return find(handle);
    const size_t index = borrowStripe();
    ReaderStripe& stripe = readers_[index];
    for (;;) {
      stripe.readers.fetch_add(1, std::memory_order_seq_cst);
      if (!writing_.load(std::memory_order_seq_cst)) break;
      // A writer holds the table: wait for it without holding it up.
      stripe.readers.fetch_sub(1, std::memory_order_release);
      std::lock_guard wait(writer_);
    }
    Reference found = find(handle, index);
    stripe.readers.fetch_sub(1, std::memory_order_release);
    return found;
  }

  // Caller holds the lock.
  Reference remove(uint32_t handle) {
    std::lock_guard guard(*this);
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      if (it->first == handle) {
        Reference removed = std::move(it->second);
        entries_.erase(it);
        return removed;
      }
    }
    return {};
  }

  size_t size() {
    std::lock_guard guard(*this);
    return entries_.size();
  }

  // Lets tests reach the wrap-around without four billion opens.
  void setNextHandleForTesting(uint32_t handle) {
    std::lock_guard guard(*this);
    nextHandle_ = handle;
  }

  // At unload the table's storage goes without closing the sessions in it.
  ~SessionManager() {
    for (auto& entry : entries_) entry.second.detach();
  }

 private:
  struct alignas(64) ReaderStripe {
    std::atomic<uint32_t> readers{0};
  };

  // The first entry with the handle (there is at most one), borrowed on
  // the stripe given.
  Reference find(uint32_t handle, size_t stripe = borrowStripe()) const {
    for (const auto& entry : entries_) {
      if (entry.first == handle) return Reference::borrowed(entry.second.get(), stripe);
    }
    return {};
  }

  bool inUse(uint32_t handle) const {
    for (const auto& entry : entries_) {
      if (entry.first == handle) return true;
    }
    return false;
  }

  static bool sameNameIgnoringCase(const std::string& a, const std::string& b) {
    return zuhtl::equalsAsciiNoCase(a, b);
  }

  std::recursive_mutex writer_;
  int depth_ = 0;  // the writer's recursion, changed only by the writer
  std::atomic<std::thread::id> owner_{};
  std::atomic<bool> writing_{false};
  std::array<ReaderStripe, kBorrowStripes> readers_;
  uint32_t nextHandle_ = 1;
  std::vector<std::pair<uint32_t, Reference>> entries_;
};

}  // namespace atat
