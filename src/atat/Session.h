// SPDX-License-Identifier: MIT
#pragma once
// Base of every session: an atomic reference count and a name.
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

namespace atat {

// References that getters take on a shared session count on a stripe of
// the calling thread's own (one cache line each), so that threads reading
// one session do not all write to one counter.
inline constexpr size_t kBorrowStripes = 16;
inline constexpr size_t kOrdinaryReference = kBorrowStripes;
// This thread's stripe, given out round robin when it first asks.
size_t borrowStripe();

class Session {
 public:
  Session() = default;
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
  virtual ~Session() = default;

  virtual std::string name() const = 0;

  void addReference() { count_.fetch_add(1, std::memory_order_relaxed); }
  // Destroys the session when the last reference goes.
  void release();
  // Another reference, counted on this thread's stripe; the stripe to give
  // back to returnBorrow, or kOrdinaryReference when an ordinary reference
  // was taken instead (the session's last ordinary reference has gone).
  size_t borrow(size_t stripe = borrowStripe());
  void returnBorrow(size_t stripe);
  // Ordinary and borrowed references together.
  uint32_t referenceCount() const;

  // Blocks until the caller's reference is the only one left.
  void waitUntilRefCountIsOne() const;

 private:
  // Set on every stripe once the last ordinary reference has gone: the
  // stripes' counts then live in count_, and a borrowed reference given
  // back is released as an ordinary one.
  static constexpr uint32_t kFolded = 0x80000000u;
  struct alignas(64) Stripe {
    std::atomic<uint32_t> borrows{0};
  };

  std::atomic<uint32_t> count_{0};
  std::array<Stripe, kBorrowStripes> stripes_;
};

// An intrusive counted reference to a session, ordinary or borrowed.
template <typename S>
class SessionRef {
 public:
  SessionRef() = default;
  explicit SessionRef(S* session) : session_(session) {
    if (session_ != nullptr) session_->addReference();
  }
  // A borrowed reference (Session::borrow) on this thread's stripe.
  static SessionRef borrowed(S* session, size_t stripe = borrowStripe()) {
    SessionRef ref;
    ref.session_ = session;
    if (session != nullptr) ref.stripe_ = session->borrow(stripe);
    return ref;
  }
  SessionRef(const SessionRef& other) : session_(other.session_) {
    if (session_ == nullptr) return;
    if (other.stripe_ == kOrdinaryReference) {
      session_->addReference();
    } else {
      stripe_ = session_->borrow();
    }
  }
  SessionRef(SessionRef&& other) noexcept
      : session_(std::exchange(other.session_, nullptr)),
        stripe_(std::exchange(other.stripe_, kOrdinaryReference)) {}
  SessionRef& operator=(SessionRef other) noexcept {
    std::swap(session_, other.session_);
    std::swap(stripe_, other.stripe_);
    return *this;
  }
  ~SessionRef() { reset(); }

  void reset() {
    if (session_ == nullptr) return;
    S* session = std::exchange(session_, nullptr);
    const size_t stripe = std::exchange(stripe_, kOrdinaryReference);
    if (stripe == kOrdinaryReference) {
      session->release();
    } else {
      session->returnBorrow(stripe);
    }
  }
  // Gives up an ordinary reference without releasing it.
  S* detach() { return std::exchange(session_, nullptr); }
  S* get() const { return session_; }
  S* operator->() const { return session_; }
  S& operator*() const { return *session_; }
  explicit operator bool() const { return session_ != nullptr; }

 private:
  S* session_ = nullptr;
  size_t stripe_ = kOrdinaryReference;
};

}  // namespace atat
