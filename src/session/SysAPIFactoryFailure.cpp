#include "session/SysAPIFactoryFailure.h"

#include "zuerr/Codes.h"
#include "zuerr/Failure.h"

namespace zuvarnok {

namespace {

constexpr const char* kSource = "source\\zuVarnok\\session\\SysAPIFactory";

}  // namespace

void raiseSysApiFault(int line) {
  zuerr::Failure(zuerr::codes::kSoftwareFault, "zuapalerr_softwareFaultAPALInternalUseOnly", {kSource, line})
      .raise();
}

void raiseSysApiResult(int32_t result, int line) { zuerr::Failure(result, "error", {kSource, line}).raise(); }

}  // namespace zuvarnok
