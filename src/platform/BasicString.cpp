// SPDX-License-Identifier: MIT
#include "platform/BasicString.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "zuerr/Codes.h"
#include "zuerr/Failure.h"

namespace zuhtl {

namespace {

// Growable text over one malloc'd block, held as pointer, capacity and length. Every write goes
// through grow, which refuses when the status already holds an error, so a chain of calls needs
// one check at its end. Writes then copy the bytes, set the length and put the terminator back.
void recordMemoryFull(zuerr::Status& status) {
  zuerr::Failure(zuerr::codes::kMemoryFull, "zuapalerr_memoryFull",
                 {"zuhtl/err/Allocator", 32}, nullptr)
      .recordInto(status);
}

}  // namespace

BasicString::BasicString(BasicString&& other) noexcept
    : buffer_(std::exchange(other.buffer_, nullptr)),
      capacity_(std::exchange(other.capacity_, 0)),
      length_(std::exchange(other.length_, 0)) {}

BasicString& BasicString::operator=(BasicString&& other) noexcept {
  if (this != &other) {
    std::free(buffer_);
    buffer_ = std::exchange(other.buffer_, nullptr);
    capacity_ = std::exchange(other.capacity_, 0);
    length_ = std::exchange(other.length_, 0);
  }
  return *this;
}

BasicString::~BasicString() { std::free(buffer_); }

bool BasicString::grow(size_t needed, zuerr::Status& status) {
  if (status.isError()) return false;
  // The null test makes even an empty text allocate, since callers write a terminator next.
  if (needed <= capacity_ && buffer_ != nullptr) return true;
  // Growing by half keeps repeated appends cheap: capacity 127 with 128 needed gives 190, in a
  // block of 191 bytes.
  const size_t size = std::max({needed, size_t{127}, capacity_ + capacity_ / 2});
  char* grown = static_cast<char*>(std::realloc(buffer_, size + 1));
  // After a failed realloc the old block is still owned and its text unchanged.
  if (grown == nullptr) {
    recordMemoryFull(status);
    return false;
  }
  if (buffer_ == nullptr) grown[0] = '\0';
  buffer_ = grown;
  capacity_ = size;
  return true;
}

void BasicString::reserve(size_t length, zuerr::Status& status) { grow(length, status); }

void BasicString::assign(std::string_view text, zuerr::Status& status) {
  if (!grow(text.size(), status)) return;
  // The text may be a view of this string: it then fits the capacity, so the block has not moved,
  // but the ranges can overlap.
  std::memmove(buffer_, text.data(), text.size());
  length_ = text.size();
  buffer_[length_] = '\0';
}

void BasicString::append(std::string_view text, zuerr::Status& status) {
  if (!grow(length_ + text.size(), status)) return;
  std::memmove(buffer_ + length_, text.data(), text.size());
  length_ += text.size();
  buffer_[length_] = '\0';
}

void BasicString::clear() {
  length_ = 0;
  if (buffer_ != nullptr) buffer_[0] = '\0';
}

}  // namespace zuhtl
