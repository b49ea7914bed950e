#pragma once
// How the system-configuration factory reports its failures.
#include <cstdint>

namespace zuvarnok {

// -52003, "zuapalerr_softwareFaultAPALInternalUseOnly", at `line`.
[[noreturn]] void raiseSysApiFault(int line);
// The service's own result code, error constant "error".
[[noreturn]] void raiseSysApiResult(int32_t result, int line);

}  // namespace zuvarnok
