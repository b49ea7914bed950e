// SPDX-License-Identifier: MIT
// The plain exports: a failure is kept in the process-wide error store.
#include "api/Frame.h"
#include "api/Routines.h"

using namespace zuvarnok;
using namespace zuvarnok::api;

extern "C" {

// Runs each shared routine inside plainFrame, which hands it the error handler and yields the
// status to return. Null checks, session lookup and the rules for outputs are in the routines, so
// a change there reaches the _Wirebench exports too. The two open exports differ only in the
// SessionKind they pass.
ViStatus zuVarnok_OpenInstalledDevicesSession(ViConstString driver, ViSession* handle, ViInt32* deviceCount) {
  return plainFrame([&](VarnokErrorHandler& h) {
    return openSession(h, driver, handle, deviceCount, SessionKind::kInstalledDevices);
  });
}

ViStatus zuVarnok_OpenSupportedDevicesSession(ViConstString driver, ViSession* handle, ViInt32* deviceCount) {
  return plainFrame([&](VarnokErrorHandler& h) {
    return openSession(h, driver, handle, deviceCount, SessionKind::kSupportedDevices);
  });
}

// Takes handles from both open exports, since openSession enters either kind of session in the
// same session manager.
ViStatus zuVarnok_CloseInstalledDevicesSession(ViSession handle) {
  return plainFrame([&](VarnokErrorHandler& h) { return closeSession(h, handle); });
}

ViStatus zuVarnok_GetInstalledDeviceAttributeViInt32(ViSession handle, ViInt32 index, ViInt32 attributeId,
                                                     ViInt32* attributeValue) {
  return plainFrame([&](VarnokErrorHandler& h) {
    return getAttributeViInt32(h, handle, index, attributeId, attributeValue);
  });
}

// The buffer and its size go on unchecked; the session decides what to do with them.
ViStatus zuVarnok_GetInstalledDeviceAttributeViString(ViSession handle, ViInt32 index, ViInt32 attributeId,
                                                      ViInt32 bufferSize, ViChar* attributeValue) {
  return plainFrame([&](VarnokErrorHandler& h) {
    return getAttributeViString(h, handle, index, attributeId, bufferSize, attributeValue);
  });
}

ViStatus zuVarnok_IsConfigurationCurrent(ViSession handle, ViBoolean* isCurrent) {
  return plainFrame([&](VarnokErrorHandler& h) { return isConfigurationCurrent(h, handle, isCurrent); });
}

// Needs no session handle: the name comes from the process-wide ResourceNameView, to which
// openSession offers each session it has entered.
ViStatus zuVarnok_GetVISAResourceName(ViConstString driver, ViConstString deviceName, ViInt32 bufferSize,
                                      ViChar* resourceName) {
  return plainFrame([&](VarnokErrorHandler& h) {
    return getVisaResourceName(h, driver, deviceName, bufferSize, resourceName);
  });
}

}  // extern "C"
