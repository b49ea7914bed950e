// SPDX-License-Identifier: MIT
#include "session/SysAPIFactoryFailure.h"

#include "session/ServiceObjects.h"
#include "zuerr/Codes.h"
#include "zuerr/Failure.h"

namespace zuvarnok {

namespace {

// Turns the configuration service's failures into raised zuerr failures that share one source
// name, while the caller's line tells the step that failed.
constexpr const char* kSource = "source\\zuVarnok\\session\\SysAPIFactory";

}  // namespace

void raiseSysApiFault(int line) {
  zuerr::Failure(zuerr::codes::kSoftwareFault, "zuapalerr_softwareFaultAPALInternalUseOnly", {kSource, line})
      .raise();
}

void raiseSysApiResult(int32_t result, int line) { zuerr::Failure(result, "error", {kSource, line}).raise(); }

void raiseSysApiSystemError(int error, int line) {
  zuerr::Failure(zuerr::codes::kOsFault, "zuapalerr_osFault", {kSource, line}).errnoError(error).raise();
}

void raiseSysApiPlaceUnreadable(ImxSysFramework& framework, int line) {
  ServiceText path;
  int32_t error = 0;
  // Running out of memory while asking for the details is raised as std::bad_alloc instead of the
  // failure being built here.
  const ZuSysResult told = unlessOutOfMemory(framework.getLastFailure(OutArg(path), &error));
  zuerr::Failure failure(zuerr::codes::kResourceNotFound, "zuapalerr_resourceNotFound", {kSource, line});
  // If the framework cannot name the place, the failure is still raised, only without path and
  // errno.
  if (told == kZuSysOk) {
    failure.usage("kUsageTypeFilePath", narrowed(path.get())).errnoError(error);
  }
  failure.raise();
}

}  // namespace zuvarnok
