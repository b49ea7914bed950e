// SPDX-License-Identifier: MIT
#include "zuerr/Status.h"

#include <cstdlib>
#include <cstring>
#include <utility>

namespace zuerr {

namespace {

uint32_t roundedCapacity(uint32_t requested) {
  if (requested <= kMinimumContextCapacity) return kMinimumContextCapacity;
  // Doubles from the minimum, so 600 gives 1024. The request must not exceed 0x80000000: beyond
  // that the shift would wrap size to 0 and the loop would never end. standardReallocate turns
  // such requests away first.
  uint32_t size = kMinimumContextCapacity;
  while (size < requested) size <<= 1;
  return size;
}

void resetContext(Status& status) {
  if (status.context == nullptr || status.capacity < 3) return;
  // Stops one byte short so that the end marker in the last byte survives.
  std::memset(status.context, 0, status.capacity - 1);
  status.context[0] = '{';
  status.context[1] = '}';
}

}  // namespace

bool standardReallocate(Status& status, uint32_t requested) {
  if (requested == 0) {
    std::free(status.context);
    status.context = nullptr;
    status.capacity = 0;
    return true;
  }
  if (requested <= status.capacity) return true;
  if (requested >= 0x80000000u) return false;
  const uint32_t size = roundedCapacity(requested);
  char* buffer = static_cast<char*>(std::malloc(size));
  if (buffer == nullptr) return false;
  std::memset(buffer, 0, size);
  // The buffer is already zeroed, so the copied text is terminated without copying its terminator.
  // A record without a buffer starts as an empty JSON object.
  if (status.context != nullptr) {
    std::memcpy(buffer, status.context, std::strlen(status.context));
  } else {
    buffer[0] = '{';
    buffer[1] = '}';
  }
  buffer[size - 1] = static_cast<char>(kContextEndMarker);
  // The old buffer goes only after its text is copied; a failed allocation above leaves the record
  // as it was.
  std::free(status.context);
  status.context = buffer;
  status.capacity = size;
  return true;
}

Status::Status(Status&& other) noexcept
    : code(other.code), capacity(other.capacity), reallocate(other.reallocate), context(other.context) {
  // The source gives up its buffer, so its destructor has nothing to free.
  other.code = 0;
  other.capacity = 0;
  other.context = nullptr;
}

Status& Status::operator=(Status&& other) noexcept {
  if (this != &other) {
    // The old buffer must be freed by the routine it came with, before that routine is replaced
    // below.
    if (context != nullptr) reallocate(*this, 0);
    code = std::exchange(other.code, 0);
    capacity = std::exchange(other.capacity, 0);
    reallocate = other.reallocate;
    context = std::exchange(other.context, nullptr);
  }
  return *this;
}

Status::~Status() {
  if (context != nullptr) reallocate(*this, 0);
}

// Over code 0, 5 is taken; over 5, -3 is taken but 7 is not. A code of 0 is never taken, and a
// refused code leaves the context untouched.
bool setCode(Status& status, int32_t code) {
  bool taken = false;
  if (status.code == 0) {
    taken = code != 0;
  } else if (status.code > 0) {
    taken = code < 0;
  }
  if (!taken) return false;
  status.code = code;
  resetContext(status);
  return true;
}

bool copy(Status& destination, const Status& source) {
  if (!setCode(destination, source.code)) return false;
  if (source.context == nullptr) return true;
  const size_t length = std::strlen(source.context);
  // Room for the text, its terminator and the end marker.
  if (length + 2 > 0x7FFFFFFFu ||
      !destination.reallocate(destination, static_cast<uint32_t>(length + 2))) {
    return true;  // the code travels even when the text cannot
  }
  // Clears leftovers of a longer text and keeps the end marker. As the capacity is at least length
  // + 2, a zero remains after the copied text.
  std::memset(destination.context, 0, destination.capacity - 1);
  std::memcpy(destination.context, source.context, length);
  return true;
}

bool merge(Status& destination, Status& source) {
  // A buffer may change hands only between records with the same routine, because the new owner
  // will free it with its own.
  if (source.reallocate != destination.reallocate) return copy(destination, source);
  if (!setCode(destination, source.code)) return false;
  if (source.context == nullptr) return true;
  // Frees the destination's own buffer before its pointer is overwritten. The source keeps its
  // code but loses its text.
  if (destination.context != nullptr) destination.reallocate(destination, 0);
  destination.context = std::exchange(source.context, nullptr);
  destination.capacity = std::exchange(source.capacity, 0);
  return true;
}

// Keeps the buffer and its capacity for the next failure.
void clear(Status& status) {
  status.code = 0;
  resetContext(status);
}

}  // namespace zuerr
