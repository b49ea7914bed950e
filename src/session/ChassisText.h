// SPDX-License-Identifier: MIT
#pragma once
// The chassis number in a chassis text such as "PXI3". Shared with the
// system configuration service, which leaves out a description whose
// chassis the library would refuse instead of failing every open.
#include <cstdint>
#include <string>

namespace zuvarnok {

struct ChassisNumber {
  bool hasPxi;     // the text contains "PXI" (case matters)
  int32_t number;  // read as atoi reads the text after its first three characters

  // The library ends the open on a chassis text it reads (a non-empty one)
  // without "PXI" or with chassis number 0.
  bool refused() const { return !hasPxi || number == 0; }
};

ChassisNumber parseChassisText(const std::string& text);

}  // namespace zuvarnok
