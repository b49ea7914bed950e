// SPDX-License-Identifier: MIT
#pragma once
// The description of the process's stored failure, as a caller reads it:
// asked for the size first, then into a buffer of that size.
#include <string>
#include <vector>

#include "zuVarnok.h"

namespace zutest {

// "" when no failure is stored.
inline std::string extendedErrorInfo() {
  const ViStatus needed = zuVarnok_GetExtendedErrorInfo(0, nullptr);
  if (needed <= 0) return {};
  std::vector<char> buffer(static_cast<size_t>(needed));
  zuVarnok_GetExtendedErrorInfo(needed, buffer.data());
  return buffer.data();
}

}  // namespace zutest
