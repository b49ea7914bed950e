// SPDX-License-Identifier: MIT
#pragma once
// The library's growable 8-bit text. Operations take a status record and
// do nothing once it holds an error; a failed allocation records -52000.
#include <cstddef>
#include <string_view>

#include "zuerr/Status.h"

namespace zuhtl {

class BasicString {
 public:
  BasicString() = default;
  BasicString(std::string_view text, zuerr::Status& status) { assign(text, status); }
  BasicString(const BasicString&) = delete;
  BasicString& operator=(const BasicString&) = delete;
  BasicString(BasicString&& other) noexcept;
  BasicString& operator=(BasicString&& other) noexcept;
  ~BasicString();

  void assign(std::string_view text, zuerr::Status& status);
  void append(std::string_view text, zuerr::Status& status);
  void append(char ch, zuerr::Status& status) { append(std::string_view(&ch, 1), status); }
  void reserve(size_t length, zuerr::Status& status);
  void clear();

  const char* c_str() const { return buffer_ != nullptr ? buffer_ : ""; }
  size_t size() const { return length_; }
  size_t capacity() const { return capacity_; }
  bool empty() const { return length_ == 0; }
  std::string_view view() const { return {c_str(), length_}; }

 private:
  bool grow(size_t needed, zuerr::Status& status);

  char* buffer_ = nullptr;
  size_t capacity_ = 0;  // usable characters, the terminator not counted
  size_t length_ = 0;
};

}  // namespace zuhtl
