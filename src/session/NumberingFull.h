// SPDX-License-Identifier: MIT
#pragma once
// When the device numbering of the root has no slot left, sessions still
// open: the devices seen for the first time are listed with device number
// unknown. What stays behind is a warning in the process's error store, so
// that zuVarnok_GetExtendedErrorInfo says what happened, and one line of
// the debug trace per process.
#include <cstdint>

namespace zuvarnok {

// Counts the session's devices without number; does nothing when none is.
void reportNumberingFull(uint32_t devicesWithoutNumber);

}  // namespace zuvarnok
