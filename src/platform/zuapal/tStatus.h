// SPDX-License-Identifier: MIT
#pragma once
// The platform layer's fixed-size status record. structSize tells which
// version of the record its creator made: component, file and line exist
// only in the full record (164).
#include <cstddef>
#include <cstdint>

#include "platform/zuapal/Namespace.h"

namespace nZUVARNOK100::nZUAPAL000 {

inline constexpr uint32_t kFullStatusSize = 164;
inline constexpr uint32_t kComponentCapacity = 9;  // characters, terminator apart
inline constexpr uint32_t kFileCapacity = 100;

struct tStatus {
  uint32_t structSize;
  int32_t code;
  char component[kComponentCapacity + 1];
  char file[kFileCapacity + 1];
  uint32_t line;

  explicit tStatus(uint32_t size = kFullStatusSize);

  bool isError() const { return code < 0; }
  bool isFull() const { return structSize >= kFullStatusSize; }
};

// The record crosses C boundaries: keep its layout fixed.
static_assert(offsetof(tStatus, code) == 4 && offsetof(tStatus, component) == 8 &&
              offsetof(tStatus, file) == 18 && offsetof(tStatus, line) == 120);

// Precedence rule of the status record. The component keeps its first 9
// characters; a file over 100 characters keeps its first 49, "..", and its
// last 49.
bool setCode(tStatus& status, int32_t code, const char* component, const char* file,
             uint32_t line);

}  // namespace nZUVARNOK100::nZUAPAL000
