// SPDX-License-Identifier: MIT
#pragma once
// The process-wide table from handles to sessions.
// Threads: add, remove and lookup may run at once on any threads; lookups
// share the table, add and remove hold it alone.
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
#include "platform/ReaderGate.h"

namespace atat {

template <typename Handle, typename S>
class SessionManager {
 public:
  using Reference = SessionRef<S>;
  static constexpr uint64_t kMaxEntries = std::numeric_limits<uint32_t>::max();

  // The table's lock is a reader-writer lock: open and close take it
  // exclusively here (recursively, as a recursive mutex would be taken),
  // lookups share it by passing the readers' gate, which costs a getter
  // no locked instruction (platform/ReaderGate.h).
  void lock() {
    writer_.lock();
    if (depth_++ == 0) {
      owner_.store(std::this_thread::get_id(), std::memory_order_relaxed);
      readers_.shut();
      while (readers_.inside() != 0) std::this_thread::yield();
    }
  }
  void unlock() {
    if (--depth_ == 0) {
      owner_.store(std::thread::id(), std::memory_order_relaxed);
      readers_.reopen();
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
    return read(handle, [](S* session) { return Reference::borrowed(session); });
  }

  // use(session), or use(nullptr) when the handle names no session, while
  // the lock is shared: the session stays in the table, and so alive,
  // until use returns, without a reference of its own. use must not open
  // or close sessions.
  template <typename Use>
  decltype(auto) read(uint32_t handle, Use&& use) {
    // Only the writer itself finds its own id here, and most calls find none.
    const std::thread::id owner = owner_.load(std::memory_order_relaxed);
    if (owner != std::thread::id() && owner == std::this_thread::get_id()) return use(find(handle));
    const size_t slot = zusync::threadSlot();
    while (!readers_.tryEnter(slot)) {
      // A writer holds the table: wait for it without holding it up.
      std::lock_guard wait(writer_);
    }
    struct Leave {
      zusync::ReaderGate& gate;
      size_t slot;
      ~Leave() { gate.leave(slot); }
    } leave{readers_, slot};
    return use(find(handle));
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
  // The session of the first entry with the handle (there is at most one).
  S* find(uint32_t handle) const {
    for (const auto& entry : entries_) {
      if (entry.first == handle) return entry.second.get();
    }
    return nullptr;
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
  zusync::ReaderGate readers_;
  uint32_t nextHandle_ = 1;
  std::vector<std::pair<uint32_t, Reference>> entries_;
};

}  // namespace atat
