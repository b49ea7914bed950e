// SPDX-License-Identifier: MIT
#include "platform/zuapal/tStatus.h"

#include <cstring>
#include <string_view>

namespace nZUVARNOK100::nZUAPAL000 {

// Creates the record and fills it under one rule of precedence. setCode first asks takes whether
// the new code may replace the held one, and only then touches the location fields, so code and
// location always belong to the same report.
tStatus::tStatus(uint32_t size) : structSize(size), code(0), component{}, file{}, line(0) {}

namespace {

// Errors beat positive codes, and the first of each kind stays: 0, 5, 7, -3, -4 in turn leaves -3.
bool takes(int32_t held, int32_t code) {
  if (held == 0) return code != 0;
  if (held > 0) return code < 0;
  return false;
}

void copyField(char* field, size_t capacity, std::string_view text) {
  // Clears the terminator's byte too, along with the rest of a longer earlier text.
  std::memset(field, 0, capacity + 1);
  std::memcpy(field, text.data(), text.size() < capacity ? text.size() : capacity);
}

}  // namespace

bool setCode(tStatus& status, int32_t code, const char* component, const char* file,
             uint32_t line) {
  if (!takes(status.code, code)) return false;
  status.code = code;
  // A short record ends before these fields, so writing them would go past its creator's memory.
  if (code == 0 || !status.isFull()) return true;
  copyField(status.component, kComponentCapacity, component != nullptr ? component : "");
  const std::string_view path = file != nullptr ? file : "";
  if (path.size() > kFileCapacity) {
    // 49 + 2 + 49 fills the 100 characters; the last byte stays zero as terminator.
    constexpr size_t kHalf = (kFileCapacity - 2) / 2;
    std::memset(status.file, 0, sizeof status.file);
    std::memcpy(status.file, path.data(), kHalf);
    std::memcpy(status.file + kHalf, "..", 2);
    std::memcpy(status.file + kHalf + 2, path.data() + path.size() - kHalf, kHalf);
  } else {
    copyField(status.file, kFileCapacity, path);
  }
  status.line = line;
  return true;
}

}  // namespace nZUVARNOK100::nZUAPAL000
