// SPDX-License-Identifier: MIT
#include "Expert.h"

#include "WideText.h"

namespace zusys {

Expert::Expert(std::u16string name, std::optional<ZuSysResult> failure)
    : name_(std::move(name)), failure_(failure) {}

ZuSysResult Expert::getExpertName(char16_t** out) {
  if (out == nullptr) return kZuSysNullPointer;
  *out = nullptr;
  // Comes after *out is cleared, so a caller that gets the failure finds null there.
  if (failure_) return *failure_;
  *out = mallocWide(name_);
  // A null copy is taken as a failed allocation.
  return *out == nullptr ? kZuSysOutOfMemory : kZuSysOk;
}

}  // namespace zusys
