// SPDX-License-Identifier: MIT
#pragma once
// Checked size arithmetic for the dsc layer's text buffers.
#include <cstdint>

namespace zu::dsc::SafeInteger {

// a + b; throws exception::OutOfRange past 0xFFFFFFFF.
uint32_t add(uint32_t a, uint32_t b);
// 2a; throws exception::OutOfRange for a of 0x80000000 or more.
uint32_t doubled(uint32_t a);

}  // namespace zu::dsc::SafeInteger
