// SPDX-License-Identifier: MIT
#include "platform/dsc/SafeInteger.h"

#include "platform/dsc/Exception.h"

namespace zu::dsc::SafeInteger {

// Both functions test the operand before computing, because uint32_t arithmetic wraps silently:
// add(0xFFFFFFFF, 1) throws where the bare sum would be 0.
uint32_t add(uint32_t a, uint32_t b) {
  if (a > UINT32_MAX - b) throw exception::OutOfRange("dsc/SafeInteger", 8);
  return a + b;
}

uint32_t doubled(uint32_t a) {
  if (a >= 0x80000000u) throw exception::OutOfRange("dsc/SafeInteger", 13);
  return a * 2;
}

}  // namespace zu::dsc::SafeInteger
