// SPDX-License-Identifier: MIT
#include "api/Routines.h"

#include <cstring>
#include <mutex>
#include <string>

#include "platform/zuapal/OwnModule.h"
#include "session/DeviceRecord.h"
#include "session/ResourceNameView.h"
#include "session/TextOutput.h"
#include "session/VisaResource.h"
#include "zuerr/Codes.h"
#include "zuerr/Failure.h"

namespace zuvarnok::api {

namespace {

// Carries out the operations behind the exports on sessions kept in one session manager.
// openSession creates a session, enters it in the table and offers it to ResourceNameView; the
// attribute and currency routines reach it by handle through the error handler; closeSession takes
// it out again. Null arguments, an unknown handle on closing and a missing resource name are
// raised, while errors that a session records in a Status are returned through handler.report.
constexpr const char* kSource = "api/zuVarnokImpl";

[[noreturn]] void raiseNullOutput(const char* parameter, int line) {
  zuerr::Failure(zuerr::codes::kNullOutput, "-250205", {kSource, line})
      .usage("kUsageTypeBadValue", parameter)
      .raise();
}

[[noreturn]] void raiseNullDriver(int line) {
  zuerr::Failure(zuerr::codes::kNullDriver, "-250206", {kSource, line}).raise();
}

}  // namespace

ViStatus openSession(VarnokErrorHandler&, ViConstString driver, ViSession* handle, ViInt32* deviceCount,
                     SessionKind kind) {
  zuapal::loadOwnModule();  // keeps the library loaded for the rest of the process
  // The checks run in the order deviceCount, driver, handle, and the count is zeroed after the
  // first, so a null driver or handle still leaves the caller a count of 0.
  if (deviceCount == nullptr) raiseNullOutput("deviceCount", 35);
  *deviceCount = 0;
  if (driver == nullptr) raiseNullDriver(37);
  if (handle == nullptr) raiseNullOutput("handle", 38);

  // Built before the table is locked, so that constructing a session does not hold up other users
  // of the table.
  VarnokSessionRef session(new VarnokSession(driver, kind));
  {
    VarnokSessionManager& manager = sessionManager();
    std::lock_guard guard(manager);  // a failure inside add must not leave the table locked
    // 0 when the table refuses the session; the session then goes with `session`.
    *handle = manager.add(*session);
  }
  ResourceNameView::process().offer(*session, *handle);
  *deviceCount = static_cast<ViInt32>(session->deviceCount());
  return 0;
}

ViStatus closeSession(VarnokErrorHandler&, ViSession handle) {
  VarnokSessionRef session;
  {
    VarnokSessionManager& manager = sessionManager();
    std::lock_guard guard(manager);
    session = manager.remove(handle);
  }
  // An empty reference means that the table held no session under this handle.
  if (!session) {
    zuerr::Failure(zuerr::codes::kInvalidSession, "Errors::invalidSessionHandleError", {kSource, 59})
        .raise();
  }
  // Runs after the table lock is released, so other threads can use the table during the wait. The
  // local reference is the one that remains, so the wait ends when the other holders have let go.
  session->close();
  session->waitUntilRefCountIsOne();
  return 0;
}

ViStatus getAttributeViInt32(VarnokErrorHandler& handler, ViSession handle, ViInt32 index,
                             ViInt32 attributeId, ViInt32* attributeValue) {
  if (attributeValue == nullptr) raiseNullOutput("attributeValue", 69);
  // The session writes to a local, so on failure the caller's variable keeps its old value.
  ViInt32 value = 0;
  zuerr::Status failure;
  handler.readSession(handle, [&](VarnokSession& session) {
    session.getDeviceAttributeViInt32(index, attributeId, &value, failure);
  });
  if (failure.code != 0) return handler.report(failure);
  *attributeValue = value;
  return 0;
}

ViStatus getAttributeViString(VarnokErrorHandler& handler, ViSession handle, ViInt32 index,
                              ViInt32 attributeId, ViInt32 bufferSize, ViChar* attributeValue) {
  zuerr::Status failure;
  const ViStatus result = handler.readSession(handle, [&](VarnokSession& session) {
    return session.getDeviceAttributeViString(index, attributeId, bufferSize, attributeValue, failure);
  });
  if (failure.code != 0) return handler.report(failure);
  // Passes on the session's own result, where the ViInt32 routine returns a fixed 0.
  return result;
}

ViStatus isConfigurationCurrent(VarnokErrorHandler& handler, ViSession handle, ViBoolean* isCurrent) {
  if (isCurrent == nullptr) raiseNullOutput("isCurrent", 84);
  const VarnokSessionRef& session = handler.resolveSession(handle);
  *isCurrent = session->isConfigurationCurrent() ? 1 : 0;
  return 0;
}

ViStatus getVisaResourceName(VarnokErrorHandler&, ViConstString driver, ViConstString deviceName,
                             ViInt32 bufferSize, ViChar* resourceName) {
  // The driver is only checked for null; the search goes by deviceName alone.
  if (driver == nullptr) raiseNullDriver(92);
  if (deviceName == nullptr) {
    zuerr::Failure(zuerr::codes::kDeviceNotFound, "-250211", {kSource, 94})
        .usage("kUsageTypeBadValue", "deviceName")
        .raise();
  }
  const std::optional<VisaResourceName> resource = ResourceNameView::process().find(deviceName);
  if (!resource) zuerr::Failure(zuerr::codes::kDeviceNotFound, "-250211", {kSource, 111}).raise();
  // A device that is known but has no resource name fails with the same code as an unknown one,
  // and whyNone adds the reason.
  if (resource->name.empty()) {
    zuerr::Failure(zuerr::codes::kDeviceNotFound, "-250211", {kSource, 112})
        .usage("Device Name", deviceName)
        .elaboration(resource->whyNone)
        .raise();
  }
  return copyTextOut(resource->name, bufferSize, resourceName);
}

}  // namespace zuvarnok::api
