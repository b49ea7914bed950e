#pragma once
// Base of every session: an atomic reference count and a name.
#include <atomic>
#include <cstdint>
#include <string>
#include <utility>

namespace atat {

class Session {
 public:
  Session() = default;
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
  virtual ~Session() = default;

  virtual std::string name() const = 0;

  void addReference() { count_.fetch_add(1, std::memory_order_relaxed); }
  // Destroys the session when the last reference goes.
  void release() {
    if (count_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
  }
  uint32_t referenceCount() const { return count_.load(std::memory_order_acquire); }

  // Blocks until the caller's reference is the only one left.
  void waitUntilRefCountIsOne() const;

 private:
  std::atomic<uint32_t> count_{0};
};

// An intrusive counted reference to a session.
template <typename S>
class SessionRef {
 public:
  SessionRef() = default;
  explicit SessionRef(S* session) : session_(session) {
    if (session_ != nullptr) session_->addReference();
  }
  SessionRef(const SessionRef& other) : SessionRef(other.session_) {}
  SessionRef(SessionRef&& other) noexcept : session_(other.session_) { other.session_ = nullptr; }
  SessionRef& operator=(SessionRef other) noexcept {
    std::swap(session_, other.session_);
    return *this;
  }
  ~SessionRef() { reset(); }

  void reset() {
    if (session_ != nullptr) std::exchange(session_, nullptr)->release();
  }
  // Gives up the reference without releasing it.
  S* detach() { return std::exchange(session_, nullptr); }
  S* get() const { return session_; }
  S* operator->() const { return session_; }
  S& operator*() const { return *session_; }
  explicit operator bool() const { return session_ != nullptr; }

 private:
  S* session_ = nullptr;
};

}  // namespace atat
