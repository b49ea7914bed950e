#pragma once
// The process-wide table from handles to sessions.
#include <cstdint>
#include <limits>
#include <locale>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "atat/Session.h"

namespace atat {

template <typename Handle, typename S>
class SessionManager {
 public:
  using Reference = SessionRef<S>;
  static constexpr uint64_t kMaxEntries = std::numeric_limits<uint32_t>::max();

  void lock() { mutex_.lock(); }
  void unlock() { mutex_.unlock(); }

  // Caller holds the lock. Returns 0 when the table is full or a session of
  // the same name (ignoring case) is registered.
  uint32_t add(S& session) {
    std::lock_guard guard(mutex_);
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

  Reference lookup(uint32_t handle) {
    std::lock_guard guard(mutex_);
    for (const auto& entry : entries_) {
      if (entry.first == handle) return entry.second;
    }
    return {};
  }

  // Caller holds the lock.
  Reference remove(uint32_t handle) {
    std::lock_guard guard(mutex_);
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
    std::lock_guard guard(mutex_);
    return entries_.size();
  }

  // Lets tests reach the wrap-around without four billion opens.
  void setNextHandleForTesting(uint32_t handle) {
    std::lock_guard guard(mutex_);
    nextHandle_ = handle;
  }

  // At unload the table's storage goes without closing the sessions in it.
  ~SessionManager() {
    for (auto& entry : entries_) entry.second.detach();
  }

 private:
  bool inUse(uint32_t handle) const {
    for (const auto& entry : entries_) {
      if (entry.first == handle) return true;
    }
    return false;
  }

  static bool sameNameIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    const std::locale locale;
    for (size_t i = 0; i < a.size(); ++i) {
      if (std::toupper(a[i], locale) != std::toupper(b[i], locale)) return false;
    }
    return true;
  }

  std::recursive_mutex mutex_;
  uint32_t nextHandle_ = 1;
  std::vector<std::pair<uint32_t, Reference>> entries_;
};

}  // namespace atat
