// SPDX-License-Identifier: MIT
#include "platform/dsc/WinError.h"

#include <cerrno>

namespace zu::dsc::osdep {

// Captures a system error number and translates it to the layer's own error code on request. The
// short constructor reads errno, so no call that could change it may come between the failure and
// the throw. Numbers without an entry, such as ERANGE, report 42.
WinError::WinError(const char* file, uint32_t line)
    : WinError(static_cast<uint32_t>(errno), file, line) {}

WinError::WinError(uint32_t systemError, const char* file, uint32_t line)
    : OSException("Unknown error", systemError, file, line) {}

int32_t WinError::errorCodeOf(uint32_t systemError) noexcept {
  switch (systemError) {
    case 0: return 0;
    case 2: case 3: case 15: return 7;
    case 4: return 11;
    case 5: return static_cast<int32_t>(0x80070005u);
    case 6: case 87: return 1;
    case 8: case 14: return 2;
    case 11: return 23;
    case 16: case 19: case 32: case 33: return 8;
    case 20: return 37;
    case 23: return -508;
    case 38: return 4;
    case 39: return 9;
    case 80: return -98;
    default: return 42;
  }
}

}  // namespace zu::dsc::osdep
