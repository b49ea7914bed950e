// SPDX-License-Identifier: MIT
#include "atat/Session.h"

#include <chrono>
#include <thread>

#include "platform/dsc/Trace.h"

namespace atat {

namespace {
constexpr int kStuckReportPasses = 1000;  // about 5 s of 5 ms sleeps
// Keeps the count above 0 while the stripes are folded into it.
constexpr uint32_t kFoldingBias = 1u << 30;
}  // namespace

size_t borrowStripe() {
  static std::atomic<size_t> next{0};
  thread_local const size_t stripe = next.fetch_add(1, std::memory_order_relaxed) % kBorrowStripes;
  return stripe;
}

void Session::release() {
  if (count_.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
  // The last ordinary reference is gone, but borrowed ones may be left:
  // they become ordinary ones, and the last of all destroys the session.
  count_.fetch_add(kFoldingBias, std::memory_order_acquire);
  uint32_t moved = 0;
  for (Stripe& stripe : stripes_) {
    const uint32_t old = stripe.borrows.fetch_or(kFolded, std::memory_order_acq_rel);
    if ((old & kFolded) == 0) moved += old;
  }
  count_.fetch_add(moved, std::memory_order_acq_rel);
  if (count_.fetch_sub(kFoldingBias, std::memory_order_acq_rel) == kFoldingBias) delete this;
}

size_t Session::borrow(size_t index) {
  std::atomic<uint32_t>& borrows = stripes_[index].borrows;
  uint32_t value = borrows.load(std::memory_order_relaxed);
  while ((value & kFolded) == 0) {
    if (borrows.compare_exchange_weak(value, value + 1, std::memory_order_acq_rel)) return index;
  }
  addReference();
  return kOrdinaryReference;
}

void Session::returnBorrow(size_t index) {
  std::atomic<uint32_t>& borrows = stripes_[index].borrows;
  uint32_t value = borrows.load(std::memory_order_relaxed);
  while ((value & kFolded) == 0) {
    if (borrows.compare_exchange_weak(value, value - 1, std::memory_order_acq_rel)) return;
  }
  release();
}

uint32_t Session::referenceCount() const {
  uint32_t count = count_.load(std::memory_order_acquire);
  for (const Stripe& stripe : stripes_) {
    const uint32_t borrows = stripe.borrows.load(std::memory_order_acquire);
    if ((borrows & kFolded) == 0) count += borrows;
  }
  return count;
}

void Session::waitUntilRefCountIsOne() const {
  int passes = 0;
  while (referenceCount() > 1) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (++passes > kStuckReportPasses) {
      zu::dsc::trace(0x4000, "atat\\session\\Session", 69,
                     "Session::waitUntilRefCountIsOne - Seemingly stuck.");
      passes = 0;
    }
  }
}

}  // namespace atat
