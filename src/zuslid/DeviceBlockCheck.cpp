// SPDX-License-Identifier: MIT
#include "zuslid/DeviceBlockCheck.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "zuslid/DeviceBlock.h"

namespace zuslid::deviceblock {

namespace {

std::string slotText(uint32_t index) { return "slot " + std::to_string(index); }

}  // namespace

std::string findCorruption(const unsigned char* block) {
  const uint32_t version = loadWord(block + kVersionOffset);
  if (version != kVersion) {
    return "version " + std::to_string(version) + ", expected " + std::to_string(kVersion);
  }
  const uint32_t next = loadWord(block + kNextNumberOffset);
  // Number 0 marks a free slot, so it can never be the next one given out; a new block starts at
  // 1.
  if (next == 0) return "next number 0";
  std::array<uint32_t, kSlotCount> numbers{};
  uint32_t used = 0;
  for (uint32_t i = 0; i < kSlotCount; ++i) {
    const unsigned char* at = block + kSlotsOffset + kSlotSize * i;
    const uint32_t number = loadWord(at + kNumberOffset);
    if (number == 0) continue;
    // Until a free slot is met, used equals i. With slots 0 and 1 in use, 2 free and 3 in use,
    // used is still 2 at i = 3, so slot 3 is reported.
    if (used != i) return slotText(i) + " is in use after the free slot " + std::to_string(used);
    const uint32_t kind = loadWord(at + kKindOffset);
    if (kind > kLocation) return slotText(i) + " has kind " + std::to_string(kind);
    if (number >= next) {
      return slotText(i) + " has number " + std::to_string(number) + ", not below the next number " +
             std::to_string(next);
    }
    numbers[used++] = number;
  }
  // Sorting puts equal numbers side by side for adjacent_find. Only the first used entries count:
  // the zeros behind them would pass for duplicates.
  std::sort(numbers.begin(), numbers.begin() + used);
  const auto twice = std::adjacent_find(numbers.begin(), numbers.begin() + used);
  if (twice != numbers.begin() + used) return "number " + std::to_string(*twice) + " is given twice";
  return {};
}

std::string findLoss(const unsigned char* found, const unsigned char* copy) {
  if (loadWord(found + kNextNumberOffset) < loadWord(copy + kNextNumberOffset)) {
    return "next number " + std::to_string(loadWord(found + kNextNumberOffset)) + " below the " +
           std::to_string(loadWord(copy + kNextNumberOffset)) + " it was";
  }
  for (uint32_t i = 0; i < kSlotCount; ++i) {
    const size_t at = kSlotsOffset + kSlotSize * i;
    // Slots in use come first, so the copy's first free slot ends what could be lost. Slots taken
    // in found since then are no loss.
    if (loadWord(copy + at + kNumberOffset) == 0) break;
    // Compares the whole slot: number, kind and all identity bytes.
    if (std::memcmp(found + at, copy + at, kSlotSize) != 0) return slotText(i) + " lost the device it numbered";
  }
  return {};
}

}  // namespace zuslid::deviceblock
