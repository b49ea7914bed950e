// SPDX-License-Identifier: MIT
#pragma once
// Whether a device-number block found in its file can be believed. A block
// this library wrote keeps these rules: numbers are handed out from the
// first free slot on, so the slots in use come first; each has a kind of
// 0, 1 or 2 and its own number; every number is below nextNumber.
#include <string>

namespace zuslid::deviceblock {

// What is wrong with the block (version, nextNumber, slots), in words,
// or "" for a sound block.
std::string findCorruption(const unsigned char* block);

// What `found` lost of `copy`, a block read from the same file before:
// slots are never freed nor numbers reused, so every slot in use in the
// copy must be in found as it was, and found's next number no lower.
// "" when nothing is lost.
std::string findLoss(const unsigned char* found, const unsigned char* copy);

}  // namespace zuslid::deviceblock
