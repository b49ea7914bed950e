// SPDX-License-Identifier: MIT
#pragma once
// The chassis number in a chassis text such as "PXI3".
#include <cstdint>
#include <string>

namespace zuvarnok {

struct ChassisNumber {
  bool hasPxi;     // the text contains "PXI" (case matters)
  int32_t number;  // read as atoi reads the text after its first three characters
};

ChassisNumber parseChassisText(const std::string& text);

}  // namespace zuvarnok
