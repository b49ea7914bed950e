// SPDX-License-Identifier: MIT
// The _Wirebench exports: the plain routines, with the failure described
// into the caller's error buffer instead of the error store.
#include "api/Routines.h"
#include "api/WirebenchFrame.h"

using namespace zuvarnok;
using namespace zuvarnok::api;

namespace {

// The routine opens into a local handle and the caller's handle is written
// after a success. A null handle pointer still fails as in the plain open:
// a session nobody can close would stay open for the whole process.
ViStatus openWirebench(ViConstString driver, ViSession* handle, ViInt32* deviceCount, SessionKind kind,
                       ViInt32 errorBufferSize, ViChar* errorBuffer) {
  ViSession opened = 0;
  const ViStatus result = wirebenchFrame(errorBufferSize, errorBuffer, [&](VarnokErrorHandler& h) {
    return openSession(h, driver, handle != nullptr ? &opened : nullptr, deviceCount, kind);
  });
  if (result == 0) *handle = opened;
  return result;
}

}  // namespace

extern "C" {

ViStatus zuVarnok_OpenInstalledDevicesSession_Wirebench(ViConstString driver, ViSession* handle,
                                                        ViInt32* deviceCount, ViInt32 errorBufferSize,
                                                        ViChar* errorBuffer) {
  return openWirebench(driver, handle, deviceCount, SessionKind::kInstalledDevices, errorBufferSize, errorBuffer);
}

ViStatus zuVarnok_OpenSupportedDevicesSession_Wirebench(ViConstString driver, ViSession* handle,
                                                        ViInt32* deviceCount, ViInt32 errorBufferSize,
                                                        ViChar* errorBuffer) {
  return openWirebench(driver, handle, deviceCount, SessionKind::kSupportedDevices, errorBufferSize, errorBuffer);
}

ViStatus zuVarnok_CloseInstalledDevicesSession_Wirebench(ViSession handle, ViInt32 errorBufferSize,
                                                         ViChar* errorBuffer) {
  return wirebenchFrame(errorBufferSize, errorBuffer, [&](VarnokErrorHandler& h) { return closeSession(h, handle); });
}

ViStatus zuVarnok_GetInstalledDeviceAttributeViString_Wirebench(ViSession handle, ViInt32 index, ViInt32 attributeId,
                                                                ViInt32 bufferSize, ViChar* attributeValue,
                                                                ViInt32 errorBufferSize, ViChar* errorBuffer) {
  return wirebenchFrame(errorBufferSize, errorBuffer, [&](VarnokErrorHandler& h) {
    return getAttributeViString(h, handle, index, attributeId, bufferSize, attributeValue);
  });
}

ViStatus zuVarnok_GetInstalledDeviceAttributeViInt32_Wirebench(ViSession handle, ViInt32 index, ViInt32 attributeId,
                                                               ViInt32* attributeValue, ViInt32 errorBufferSize,
                                                               ViChar* errorBuffer) {
  return wirebenchFrame(errorBufferSize, errorBuffer, [&](VarnokErrorHandler& h) {
    return getAttributeViInt32(h, handle, index, attributeId, attributeValue);
  });
}

}  // extern "C"
