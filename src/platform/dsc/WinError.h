// SPDX-License-Identifier: MIT
#pragma once
// Operating-system failures of the dsc layer. On Linux the system's last
// error number is errno.
#include <cstdint>
#include <string>

#include "platform/dsc/Exception.h"

namespace zu::dsc::osdep {

class OSException : public exception::Exception {
 public:
  explicit OSException(std::string message = "Unknown error", uint32_t osError = 0,
                       const char* file = "", uint32_t line = 0)
      : Exception(file, line), message_(std::move(message)), osError_(osError) {}
  const char* what() const noexcept override { return message_.c_str(); }
  int32_t errorCode() const noexcept override { return 42; }
  virtual uint32_t osError() const noexcept { return osError_; }

 private:
  std::string message_;
  uint32_t osError_;
};

class WinError : public OSException {
 public:
  // Takes the system's last error number (errno) at the moment it is made.
  explicit WinError(const char* file = "", uint32_t line = 0);
  WinError(uint32_t systemError, const char* file, uint32_t line);
  int32_t errorCode() const noexcept override { return errorCodeOf(osError()); }

  // The error code reported for a system error number.
  static int32_t errorCodeOf(uint32_t systemError) noexcept;
};

}  // namespace zu::dsc::osdep
