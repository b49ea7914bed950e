// SPDX-License-Identifier: MIT
#include "session/ChassisText.h"

#include <cstdlib>

namespace zuvarnok {

ChassisNumber parseChassisText(const std::string& text) {
  if (text.find("PXI") == std::string::npos) return {false, 0};
  // strtol rather than atoi: the same number, without atoi's undefined overflow.
  const long number = std::strtol(text.c_str() + 3, nullptr, 10);
  return {true, static_cast<int32_t>(number)};
}

}  // namespace zuvarnok
