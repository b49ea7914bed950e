// SPDX-License-Identifier: MIT
#pragma once
// The portable exception classes of the dsc layer. Each reports a fixed
// error code beside its text; all leave the library as standard exceptions.
#include <cstdint>
#include <exception>

namespace zu::dsc::exception {

class Exception : public std::exception {
 public:
  explicit Exception(const char* file = "", uint32_t line = 0) : file_(file), line_(line) {}
  const char* what() const noexcept override { return "unspecified exception"; }
  virtual int32_t errorCode() const noexcept { return -1; }

  const char* file() const noexcept { return file_; }
  uint32_t line() const noexcept { return line_; }

 private:
  const char* file_;
  uint32_t line_;
};

class OutOfRange : public Exception {
 public:
  using Exception::Exception;
  const char* what() const noexcept override { return "Out of range"; }
  int32_t errorCode() const noexcept override { return static_cast<int32_t>(0x8ABC7007u); }
};

class InvalidLocale : public Exception {
 public:
  using Exception::Exception;
  const char* what() const noexcept override { return "Invalid locale"; }
  int32_t errorCode() const noexcept override { return static_cast<int32_t>(0x8ABC7024u); }
};

}  // namespace zu::dsc::exception
