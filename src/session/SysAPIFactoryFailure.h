// SPDX-License-Identifier: MIT
#pragma once
// How the system-configuration factory reports its failures.
#include <cstdint>

#include "zusysapi.h"

namespace zuvarnok {

// -52003, "zuapalerr_softwareFaultAPALInternalUseOnly", at `line`.
[[noreturn]] void raiseSysApiFault(int line);
// The service's own result code, error constant "error".
[[noreturn]] void raiseSysApiResult(int32_t result, int line);
// After kZuSysPlaceUnreadable: -52006, "zuapalerr_resourceNotFound", with
// the place the service could not list or read and its errno, as the
// framework tells them.
[[noreturn]] void raiseSysApiPlaceUnreadable(ImxSysFramework& framework, int line);
// After a zuSysSystemError result: -52008, "zuapalerr_osFault", with the errno.
[[noreturn]] void raiseSysApiSystemError(int error, int line);

}  // namespace zuvarnok
