// SPDX-License-Identifier: MIT
#pragma once
// A root with one registration file for driver "dmm", whose products no
// installed-devices source lists: sessions open with zero devices.
#include "support/TempRoot.h"

namespace zutest {

inline constexpr const char* kEmptyDriverRegistration =
    "(driverRegistration ((version 1) (namesToMatch (dmm)) (specificDriver dmm)"
    " (products ((SamplexDevices (0x10 Model-A))))))\n";

inline void writeEmptyDriverRegistration(const TempRoot& root) {
  root.write("system/shared/zuVarnok/dmm.mir", kEmptyDriverRegistration);
}

}  // namespace zutest
