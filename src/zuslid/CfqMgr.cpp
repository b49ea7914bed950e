// SPDX-License-Identifier: MIT
#include "zuslid/CfqMgr.h"

#include "platform/zuapal/StatusBridge.h"
#include "zuerr/Codes.h"
#include "zuerr/Failure.h"

namespace zuslid {

namespace {

constexpr const char* kSource = "zuslid\\CfqMgr";

// Each lookup bridges the caller's status in and out, so after the first
// failure the remaining lookups give null.
template <typename Entry>
void resolve(zuapal::tLibrary& library, const char* name, Entry& entry, zuerr::Status& status) {
  zuapal::tStatus platform;
  zuapal::bridgeFromStatus(status, platform);
  entry = reinterpret_cast<Entry>(library.getSymbol(name, platform));
  zuapal::bridgeIntoStatus(platform, status);
}

bool complete(const CfqEntryPoints& e) {
  return e.getCurrentConfiguration && e.isCurrentConfigCurrent && e.destroy && e.getDevice &&
         e.getObject && e.getU32Attrib && e.getCStringAttrib && e.getDeviceNumber && e.getDevices;
}

}  // namespace

CfqMgr& CfqMgr::process() {
  static CfqMgr manager;
  return manager;
}

void CfqMgr::loadCfq(zuerr::Status& status) {
  if (status.isError() || attempted_.load(std::memory_order_acquire)) return;
  // Two sessions opened at once: the second waits for the first attempt.
  std::lock_guard<std::mutex> lock(attemptLock_);
  if (attempted_.load(std::memory_order_relaxed)) return;
  attempt(status);
  attempted_.store(true, std::memory_order_release);
}

void CfqMgr::attempt(zuerr::Status& status) {
  zuapal::tStatus platform;
  zuapal::bridgeFromStatus(status, platform);
  library_.load(moduleName_.c_str(), platform);
  zuapal::bridgeIntoStatus(platform, status);
  if (status.isError()) {
    // An optional library: its absence is no failure.
    zuerr::clear(status);
    return;
  }

  CfqEntryPoints found;
  resolve(library_, "CfqGetCurrentConfiguration", found.getCurrentConfiguration, status);
  resolve(library_, "CfqIsCurrentConfigCurrent", found.isCurrentConfigCurrent, status);
  resolve(library_, "CfqDestroy", found.destroy, status);
  resolve(library_, "CfqGetDevice", found.getDevice, status);
  resolve(library_, "CfqGetObject", found.getObject, status);
  resolve(library_, "CfqGetU32Attrib", found.getU32Attrib, status);
  resolve(library_, "CfqGetCStringAttrib", found.getCStringAttrib, status);
  resolve(library_, "CfqGetDeviceNumber", found.getDeviceNumber, status);
  resolve(library_, "CfqGetDevices", found.getDevices, status);
  if (!complete(found)) {
    zuerr::Failure(zuerr::codes::kSoftwareFault, "zuapalerr_softwareFaultAPALInternalUseOnly",
                   {kSource, 134})
        .recordInto(status);
    return;
  }
  {
    zuapal::tStatus optional;  // its absence is no failure
    found.getLastFailure = reinterpret_cast<CfqGetLastFailureFn>(library_.getSymbol("CfqGetLastFailure", optional));
  }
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
