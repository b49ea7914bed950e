// SPDX-License-Identifier: MIT
#include "Enumerator.h"

namespace zusys {

Enumerator::Enumerator(std::vector<ComRef<ImxSysUnknown>> items,
                       std::optional<ZuSysResult> failure, uint32_t failAfter)
    : items_(std::move(items)), failure_(failure), failAfter_(failAfter) {}

ZuSysResult Enumerator::next(uint32_t count, ImxSysUnknown** objects, uint32_t* fetched) {
  if (objects == nullptr && count > 0) return kZuSysNullPointer;
  // Only a call for exactly one object may leave fetched out, as the result alone then tells
  // whether it came.
  if (fetched == nullptr && count != 1) return kZuSysNullPointer;
  std::lock_guard lock(mutex_);
  uint32_t handed = 0;
  ZuSysResult result;
  // calls_ counts only when a failure is set. With failAfter_ 2, the calls see 0, 1 and 2, so the
  // third is the first to fail.
  if (failure_ && calls_++ >= failAfter_) {
    result = *failure_;
  } else {
    for (; handed < count && position_ < items_.size(); ++handed, ++position_) {
      ImxSysUnknown* item = items_[position_].get();
      item->AddRef();
      objects[handed] = item;
    }
    // Asking for 3 with 2 left hands out 2, nulls the third slot and returns kZuSysNothingMore.
    result = handed == count ? kZuSysOk : kZuSysNothingMore;
  }
  for (uint32_t i = handed; i < count; ++i) objects[i] = nullptr;
  if (fetched != nullptr) *fetched = handed;
  return result;
}

}  // namespace zusys
