// SPDX-License-Identifier: MIT
#pragma once
// The _Wirebench flavour: like the plain frame, but a failure is described
// at once into the caller's error buffer and the error store is left alone.
#include "api/ErrorText.h"
#include "api/Frame.h"

namespace zuvarnok::api {

template <typename Routine>
ViStatus wirebenchFrame(ViInt32 errorBufferSize, ViChar* errorBuffer, Routine&& routine) {
  const zufork::Pass pass;
  zuerr::Status status;
  const ViStatus result = runRoutine(status, routine);
  if (status.code != 0) describeInto(status, errorBufferSize, errorBuffer);
  return result;
}

}  // namespace zuvarnok::api
