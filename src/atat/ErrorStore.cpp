// SPDX-License-Identifier: MIT
#include "atat/ErrorStore.h"

#include <cstring>

namespace atat {

bool ErrorStore::store(const zuerr::Status& record) {
  std::lock_guard guard(mutex_);
  // A false here means the precedence rule kept the record already stored, so there is no text to
  // check.
  if (!zuerr::copy(record_, record)) return false;
  // A taken code whose text could not follow is reported as not stored.
  return record.context == nullptr ||
         (record_.context != nullptr && std::strcmp(record_.context, record.context) == 0);
}

bool ErrorStore::retrieve(zuerr::Status& out) {
  std::lock_guard guard(mutex_);
  // The copy below follows the same precedence rule as store, so a failure left in out could
  // otherwise keep the stored one from being copied.
  zuerr::clear(out);
  return zuerr::copy(out, record_);
}

std::string ErrorStore::contextText() {
  std::lock_guard guard(mutex_);
  return record_.contextText();
}

// The result doesn't depend on size, so a call with a null buffer asks how much room is needed.
// With the context "abc" and size 3, the buffer gets "ab" and the result is 4.
int32_t ErrorStore::contextInto(char* buffer, int32_t size) {
  std::lock_guard guard(mutex_);
  if (record_.context == nullptr) return 0;
  const size_t length = std::strlen(record_.context);
  if (buffer != nullptr && size > 0) {
    const size_t n = length < static_cast<size_t>(size - 1) ? length : static_cast<size_t>(size - 1);
    std::memcpy(buffer, record_.context, n);
    buffer[n] = '\0';
  }
  return static_cast<int32_t>(length + 1);
}

void ErrorStore::clear() {
  std::lock_guard guard(mutex_);
  zuerr::clear(record_);
}

}  // namespace atat
