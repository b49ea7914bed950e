// SPDX-License-Identifier: MIT
#pragma once
// The layout of the shared device-number block, which every process on a
// root must agree on: 12296 bytes, little-endian 32-bit words.
#include <cstddef>
#include <cstdint>

namespace zuslid::deviceblock {

// Its file in the device cache's place.
inline constexpr const char* kFileName = "zuVarnok_DevMgmtSharedMem";
inline constexpr uint32_t kSize = 12296;
inline constexpr uint32_t kVersion = 1;
inline constexpr uint32_t kSlotCount = 512;
inline constexpr size_t kNextNumberOffset = 0;
inline constexpr size_t kVersionOffset = 4;
inline constexpr size_t kSlotsOffset = 8;
inline constexpr size_t kSlotSize = 24;
// Within a slot.
inline constexpr size_t kNumberOffset = 0;
inline constexpr size_t kKindOffset = 4;
inline constexpr size_t kIdentityOffset = 8;
inline constexpr size_t kIdentitySize = 16;

static_assert(kSlotsOffset + kSlotCount * kSlotSize == kSize);

enum Kind : uint32_t { kKey = 0, kGuid = 1, kLocation = 2 };

inline uint32_t loadWord(const unsigned char* at) {
  return uint32_t{at[0]} | uint32_t{at[1]} << 8 | uint32_t{at[2]} << 16 | uint32_t{at[3]} << 24;
}

inline void storeWord(unsigned char* at, uint32_t value) {
  at[0] = static_cast<unsigned char>(value);
  at[1] = static_cast<unsigned char>(value >> 8);
  at[2] = static_cast<unsigned char>(value >> 16);
  at[3] = static_cast<unsigned char>(value >> 24);
}

inline unsigned char* slot(unsigned char* block, uint32_t index) {
  return block + kSlotsOffset + kSlotSize * index;
}

}  // namespace zuslid::deviceblock
