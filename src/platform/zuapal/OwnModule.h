// SPDX-License-Identifier: MIT
#pragma once
// The open's first step: load this library's own file once more so that it
// stays in memory for the rest of the process. Raises the -52005 failure
// as a status exception when the load fails.
#include "platform/zuapal/Namespace.h"

namespace nZUVARNOK100::nZUAPAL000 {

void loadOwnModule();

// The module loadOwnModule loads, "zuVarnok". Tests point it elsewhere to
// make the load fail.
extern const char* ownModuleName;

}  // namespace nZUVARNOK100::nZUAPAL000
