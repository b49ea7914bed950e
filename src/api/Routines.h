// SPDX-License-Identifier: MIT
#pragma once
// The implementation routines behind the exports, shared by every flavour.
#include "session/Sessions.h"
#include "session/VarnokSession.h"
#include "zuVarnok.h"

namespace zuvarnok::api {

// Declares the routines that the plain and the _Wirebench exports call from inside their frames.
// Each takes the frame's error handler first, then the arguments of the export in the same order.
// A routine may leave by an exception as well as by its status, so it has to be called within a
// frame.
ViStatus openSession(VarnokErrorHandler& handler, ViConstString driver, ViSession* handle,
                     ViInt32* deviceCount, SessionKind kind);
ViStatus closeSession(VarnokErrorHandler& handler, ViSession handle);
ViStatus getAttributeViInt32(VarnokErrorHandler& handler, ViSession handle, ViInt32 index,
                             ViInt32 attributeId, ViInt32* attributeValue);
ViStatus getAttributeViString(VarnokErrorHandler& handler, ViSession handle, ViInt32 index,
                              ViInt32 attributeId, ViInt32 bufferSize, ViChar* attributeValue);
ViStatus isConfigurationCurrent(VarnokErrorHandler& handler, ViSession handle, ViBoolean* isCurrent);
ViStatus getVisaResourceName(VarnokErrorHandler& handler, ViConstString driver,
                             ViConstString deviceName, ViInt32 bufferSize, ViChar* resourceName);

}  // namespace zuvarnok::api
