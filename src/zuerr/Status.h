// SPDX-License-Identifier: MIT
#pragma once
// The status record that every failure travels in: a signed code and a
// growable JSON context text.
#include <cstdint>

namespace zuerr {

struct Status;

// Grows the context buffer to at least `capacity` bytes, or frees it for 0.
using ReallocateRoutine = bool (*)(Status& status, uint32_t capacity);

bool standardReallocate(Status& status, uint32_t capacity);

// Last byte of every context buffer; the writer treats it as the end of
// the free space after the terminator.
constexpr unsigned char kContextEndMarker = 0x4A;
constexpr uint32_t kMinimumContextCapacity = 512;

struct Status {
  int32_t code = 0;
  uint32_t capacity = 0;
  ReallocateRoutine reallocate = &standardReallocate;
  char* context = nullptr;

  Status() = default;
  explicit Status(int32_t initialCode) : code(initialCode) {}
  Status(const Status&) = delete;
  Status& operator=(const Status&) = delete;
  Status(Status&& other) noexcept;
  Status& operator=(Status&& other) noexcept;
  ~Status();

  bool isError() const { return code < 0; }
  // The context text, or "" when there is none.
  const char* contextText() const { return context ? context : ""; }
};

// Precedence rule: 0 takes anything, a warning takes only an error, an
// error takes nothing. A taken code resets an existing context to "{}".
bool setCode(Status& status, int32_t code);
// Takes the source's code by the precedence rule and, if taken, its text.
bool copy(Status& destination, const Status& source);
// Like copy, but moves the buffer when both use the same routine.
bool merge(Status& destination, Status& source);
void clear(Status& status);

}  // namespace zuerr
