// SPDX-License-Identifier: MIT
// The _WB exports only forward to their _Wirebench twins.
#include "zuVarnok.h"

extern "C" {

// Gives the _Wirebench functions a second set of names. Each call passes its arguments on
// unchanged and returns the twin's status, so null checks, error text and output rules are those
// of the _Wirebench frame and the shared routines behind it. No state is kept here, and a change
// to a twin's behaviour shows in its _WB name at once.
ViStatus zuVarnok_OpenInstalledDevicesSession_WB(ViConstString driver, ViSession* handle, ViInt32* deviceCount,
                                                 ViInt32 errorBufferSize, ViChar* errorBuffer) {
  return zuVarnok_OpenInstalledDevicesSession_Wirebench(driver, handle, deviceCount, errorBufferSize, errorBuffer);
}

ViStatus zuVarnok_CloseInstalledDevicesSession_WB(ViSession handle, ViInt32 errorBufferSize, ViChar* errorBuffer) {
  return zuVarnok_CloseInstalledDevicesSession_Wirebench(handle, errorBufferSize, errorBuffer);
}

// Two buffers travel side by side: bufferSize belongs to attributeValue, errorBufferSize to
// errorBuffer. Both sizes are ViInt32, so swapping them would still compile.
ViStatus zuVarnok_GetInstalledDeviceAttributeViString_WB(ViSession handle, ViInt32 index, ViInt32 attributeId,
                                                         ViInt32 bufferSize, ViChar* attributeValue,
                                                         ViInt32 errorBufferSize, ViChar* errorBuffer) {
  return zuVarnok_GetInstalledDeviceAttributeViString_Wirebench(handle, index, attributeId, bufferSize,
                                                                attributeValue, errorBufferSize, errorBuffer);
}

ViStatus zuVarnok_GetInstalledDeviceAttributeViInt32_WB(ViSession handle, ViInt32 index, ViInt32 attributeId,
                                                        ViInt32* attributeValue, ViInt32 errorBufferSize,
                                                        ViChar* errorBuffer) {
  return zuVarnok_GetInstalledDeviceAttributeViInt32_Wirebench(handle, index, attributeId, attributeValue,
                                                               errorBufferSize, errorBuffer);
}

}  // extern "C"
