// SPDX-License-Identifier: MIT
#include "zuslid/FrameworkInitThread.h"

#include <exception>

#include "platform/dsc/Trace.h"
#include "zuerr/Codes.h"
#include "zuerr/Failure.h"
#include "zuslid/SysAPIFrameworkMgr.h"
#include "zuslid/SysApiEntry.h"
#include "zuslid/SysapiCallBack.h"

namespace zuslid {

namespace {

constexpr const char* kSource = "zuslid\\SysAPIFrameworkMgr";
constexpr const char* kSoftwareFault = "zuapalerr_softwareFaultAPALInternalUseOnly";
constexpr uint32_t kTraceLevel = 0x4000;

// The handler with one reference, owned by the caller.
SysapiCallBackObject* makeHandler(SysAPIFrameworkMgr& manager) {
  SysapiCallBackObject* handler = nullptr;
  const ZuSysResult result = SysapiCallBackObject::createInstance(&handler);
  if (result != kZuSysOk) zuerr::Failure(result, "error", {kSource, 24}).raise();
  handler->reportTo(manager);
  handler->AddRef();
  return handler;
}

}  // namespace

FrameworkInitThread::FrameworkInitThread(SysAPIFrameworkMgr& manager, int64_t& viewStamp,
                                         ImxSysFramework*& framework, zuerr::Status& initStatus,
                                         std::u16string experts)
    : manager_(manager),
      viewStamp_(viewStamp), framework_(framework), initStatus_(initStatus), experts_(std::move(experts)) {}

void FrameworkInitThread::recordFailure(int32_t code, const char* errorConstant, int line) {
  zuerr::Failure(code, errorConstant, {kSource, line}).recordInto(initStatus_);
}

// The failure that made instantiation throw, as the nested error of the
// -52003 recorded for it, so its description (a service that cannot be
// loaded, and the loader's reason) reaches the caller.
void FrameworkInitThread::recordCause(const zuerr::Status& cause) {
  zuerr::Failure failure(zuerr::codes::kSoftwareFault, kSoftwareFault, {kSource, 125});
  const std::string context = cause.contextText();
  std::string nested = "{\"code\":" + std::to_string(cause.code);
  if (context.size() > 2) nested += "," + context.substr(1, context.size() - 2);
  failure.top().addRaw("nested_error", nested + "}");
  failure.recordInto(initStatus_);
}

void FrameworkInitThread::instantiate(int32_t& result, SysapiCallBackObject*& handler) {
  try {
    result = zuslid::zusysInstantiateFramework3(manager_.loader(), kZuSysVersionMajor, kZuSysVersionMinor,
                                                kZuSysLocalFrameworkWatchedOnDemand, experts_.c_str(), &framework_);
    handler = makeHandler(manager_);
    if (framework_ != nullptr) result = framework_->registerNotificationHandler(u"", handler, 0);
    if (const int error = zuSysErrnoOf(result); framework_ == nullptr && error != 0) {
      // The service could not have a thread or a descriptor: that is the
      // reason to give, not an internal fault.
      zuerr::Failure(zuerr::codes::kOsFault, "zuapalerr_osFault", {kSource, 119}).errnoError(error).recordInto(initStatus_);
    } else if (framework_ == nullptr || result != kZuSysOk) {
      recordFailure(zuerr::codes::kSoftwareFault, kSoftwareFault, 119);
    }
  } catch (const zuerr::Exception& failure) {
    zu::dsc::trace(kTraceLevel, {kSource, 125}, "framework initialisation failed: %s", failure.what());
    recordCause(failure.status());
  } catch (const std::exception& failure) {
    zu::dsc::trace(kTraceLevel, {kSource, 125}, "framework initialisation failed: %s", failure.what());
    recordFailure(zuerr::codes::kSoftwareFault, kSoftwareFault, 125);
  } catch (...) {
    // Nothing may leave the thread's body.
    recordFailure(zuerr::codes::kSoftwareFault, kSoftwareFault, 125);
  }
}

void FrameworkInitThread::run() {
  Toolcrib::CzuCS& lock = manager_.lock();
  const bool locked = lock.lock(0xFFFFFFFF);
  int32_t result = kZuSysOk;
  SysapiCallBackObject* handler = nullptr;
  instantiate(result, handler);
  // Also after an exception with a framework already made: a failed
  // attempt must leave no framework, or the next open could not retry.
  if (result != kZuSysOk || initStatus_.isError()) {
    if (framework_ != nullptr) framework_->Release();
    framework_ = nullptr;
    if (result != kZuSysOk) recordFailure(result, "error", 135);
  }
  // Still under the lock: a notification waits until this view is stamped.
  if (!initStatus_.isError()) viewStamp_ = manager_.currentViewStamp();
  // A registered framework holds a reference of its own.
  if (handler != nullptr) handler->Release();
  if (locked) lock.unlock();
}

}  // namespace zuslid
