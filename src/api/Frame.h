// SPDX-License-Identifier: MIT
#pragma once
// The frame around every export: a fresh status record and error handler,
// the routine under an exception handler, a status code out.
#include <exception>

#include "platform/ForkGate.h"
#include "atat/ErrorStore.h"
#include "session/Sessions.h"
#include "zuVarnok.h"
#include "zuerr/Codes.h"
#include "zuerr/Status.h"

namespace zuvarnok::api {

// Runs routine(handler) and leaves any failure in `status`. Returns the
// routine's result, or the handler's code after a failure.
template <typename Routine>
ViStatus runRoutine(zuerr::Status& status, Routine&& routine) {
  VarnokErrorHandler handler(sessionManager(), status);
  try {
    return routine(handler);
  } catch (const std::exception&) {
    try {
      handler.handleCurrentException();
    } catch (...) {
      // No memory left to describe the failure: its code still travels.
      zuerr::setCode(status, zuerr::codes::kMemoryFull);
      return zuerr::codes::kMemoryFull;
    }
    return handler.code();
  } catch (...) {
    // Nothing the library raises gets here; still, no exception may leave.
    zuerr::setCode(status, zuerr::codes::kSoftwareFault);
    return zuerr::codes::kSoftwareFault;
  }
}

// The plain flavour: a failure goes into the process-wide error store.
template <typename Routine>
ViStatus plainFrame(Routine&& routine) {
  const zufork::Pass pass;
  zuerr::Status status;
  const ViStatus result = runRoutine(status, routine);
  if (status.code != 0) atat::ErrorStore::instance().store(status);
  return result;
}

}  // namespace zuvarnok::api
