// SPDX-License-Identifier: MIT
#include "zuslid/CfqMgr.h"

#include "platform/zuapal/StatusBridge.h"
#include "zuerr/Codes.h"
#include "zuerr/Failure.h"

namespace zuslid {

namespace {

constexpr const char* kSource = "zuslid\\CfqMgr";

}  // namespace

void CfqMgr::loadCfq(zuerr::Status& status) {
  if (status.isError() || attempted_.load(std::memory_order_acquire)) return;
  // Two sessions opened at once: the second waits for the first attempt.
  std::lock_guard<std::mutex> lock(attemptLock_);
  if (attempted_.load(std::memory_order_relaxed)) return;
  attempt(status);
  attempted_.store(true, std::memory_order_release);
}

void CfqMgr::attempt(zuerr::Status& status) {
  const ServiceLoader::Attempt attempt = loader_.bind();
  const ServiceBinding& binding = *attempt.binding;
  // An optional library: its absence is no failure.
  if (binding.state == ServiceBinding::State::kNotLoadable) return;
  if (!binding.bound()) {
    // The first failed lookup's -52005 takes the status, so the manager's
    // own -52003 adds nothing; reported only by the attempt that met it.
    if (!attempt.fresh) return;
    zuapal::bridgeIntoStatus(binding.failure, status);
    zuerr::Failure(zuerr::codes::kSoftwareFault, "zuapalerr_softwareFaultAPALInternalUseOnly", {kSource, 134})
        .recordInto(status);
    return;
  }
  const auto entry = [&](CfqEntry at) { return binding.entries[at]; };
  CfqEntryPoints found;
  found.getCurrentConfiguration = reinterpret_cast<CfqGetCurrentConfigurationFn>(entry(kCfqGetCurrentConfiguration));
  found.isCurrentConfigCurrent = reinterpret_cast<CfqIsCurrentConfigCurrentFn>(entry(kCfqIsCurrentConfigCurrent));
  found.destroy = reinterpret_cast<CfqDestroyFn>(entry(kCfqDestroy));
  found.getDevice = reinterpret_cast<CfqGetDeviceFn>(entry(kCfqGetDevice));
  found.getObject = reinterpret_cast<CfqGetObjectFn>(entry(kCfqGetObject));
  found.getU32Attrib = reinterpret_cast<CfqGetU32AttribFn>(entry(kCfqGetU32Attrib));
  found.getCStringAttrib = reinterpret_cast<CfqGetCStringAttribFn>(entry(kCfqGetCStringAttrib));
  found.getDeviceNumber = reinterpret_cast<CfqGetDeviceNumberFn>(entry(kCfqGetDeviceNumber));
  found.getDevices = reinterpret_cast<CfqGetDevicesFn>(entry(kCfqGetDevices));
  found.getLastFailure = reinterpret_cast<CfqGetLastFailureFn>(entry(kCfqGetLastFailure));
  // Published only whole: readers on other threads never see a partial table.
  entries_ = found;
  loaded_.store(true, std::memory_order_release);
}

int32_t CfqMgr::getCurrentConfiguration(CfqHandle& configuration) {
  std::lock_guard<std::mutex> lock(viewLock_);
  configuration = 0;
  const int32_t result = entries_.getCurrentConfiguration(&configuration);
  if (result != 0) configuration = 0;
  latestView_ = configuration;
  return result;
}

bool CfqMgr::isCfqConfigurationCurrent(CfqHandle view, zuerr::Status& status) {
  if (status.isError()) return false;
  if (!loaded()) return true;
  std::lock_guard<std::mutex> lock(viewLock_);
  // A later session's read moved the library on; this view may be older.
  if (view != latestView_) return false;
  return entries_.isCurrentConfigCurrent() != 0;
}

}  // namespace zuslid
