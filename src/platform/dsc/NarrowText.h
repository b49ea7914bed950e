// SPDX-License-Identifier: MIT
#pragma once
// A terminated 8-bit text made from a wide text, in a buffer of the
// platform table's allocator. Throws like WideToAnsi, and std::bad_alloc
// when the allocator fails.
#include <cstddef>
#include <string_view>

#include "platform/dsc/EmbeddedOsFunctions.h"

namespace zu::dsc {

class NarrowText {
 public:
  NarrowText(const char16_t* begin, const char16_t* end,
             const osdep::EmbeddedOsFunctions& table = osdep::embeddedOsFunctions());
  // A terminated wide text.
  explicit NarrowText(const char16_t* terminated);
  NarrowText(const NarrowText&) = delete;
  NarrowText& operator=(const NarrowText&) = delete;
  ~NarrowText();

  const char* c_str() const { return buffer_; }
  size_t size() const { return size_; }
  std::string_view view() const { return {buffer_, size_}; }

 private:
  const osdep::EmbeddedOsFunctions& table_;
  char* buffer_ = nullptr;
  size_t size_ = 0;
};

}  // namespace zu::dsc
