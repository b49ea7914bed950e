// SPDX-License-Identifier: MIT
#include "zuslid/SysAPIFrameworkMgr.h"

#include <ctime>

#include <memory>
#include <mutex>

#include "platform/zuapal/StatusBridge.h"
#include "zuerr/Codes.h"
#include "zuerr/Failure.h"

namespace zuslid {

namespace {

constexpr const char* kSource = "zuslid\\SysAPIFrameworkMgr";
constexpr const char* kSoftwareFault = "zuapalerr_softwareFaultAPALInternalUseOnly";
constexpr uint32_t kWaitForever = 0xFFFFFFFF;

bool recordFault(int line, zuerr::Status& status) {
  zuerr::Failure(zuerr::codes::kSoftwareFault, kSoftwareFault, {kSource, line}).recordInto(status);
  return false;
}

}  // namespace

SysAPIFrameworkMgr::~SysAPIFrameworkMgr() {
  std::lock_guard guard(startLock_);
  if (controller_) dropFinishedThread();
  if (framework_ != nullptr) framework_->Release();
}

void SysAPIFrameworkMgr::dropFinishedThread() {
  controller_->join();
  controller_.reset();
  initThread_.reset();
}

void SysAPIFrameworkMgr::renewLockInChild() {
  // Its storage is reused: a lock held by a thread the child lacks can be
  // neither unlocked nor destroyed.
  std::construct_at(&notificationLock_);
}

bool SysAPIFrameworkMgr::startFrameworkInitialization(int64_t& viewStamp, const std::u16string& experts,
                                                      zuerr::Status& status) {
  if (status.isError()) return false;
  std::lock_guard guard(startLock_);
  if (controller_ || framework_ != nullptr) return false;

  zuerr::Status& initStatus = initStatus_.emplace();
  FrameworkInitThread& initThread = initThread_.emplace(*this, viewStamp, framework_, initStatus, experts);
  zuapal::tThreadController& controller = controller_.emplace();
  // A thread that cannot start is reported by getFramework, like any
  // failed initialisation.
  zuapal::tStatus threadStatus;
  controller.start(initThread, threadStatus);
  if (threadStatus.code == zuerr::codes::kOsFault && controller.thread().startError != 0) {
    // The platform record has no room for the reason; the caller needs it.
    zuerr::Failure(zuerr::codes::kOsFault, "zuapalerr_osFault", {threadStatus.file, static_cast<int>(threadStatus.line)})
        .errnoError(controller.thread().startError)
        .recordInto(initStatus);
  } else {
    zuapal::bridgeIntoStatus(threadStatus, initStatus);
  }
  return true;
}

ImxSysFramework* SysAPIFrameworkMgr::getFramework(zuerr::Status& status) {
  if (status.isError()) return nullptr;
  std::lock_guard guard(startLock_);
  if (controller_) dropFinishedThread();
  if (initStatus_ && initStatus_->isError()) {
    zuerr::merge(status, *initStatus_);
    initStatus_.reset();
    return nullptr;
  }
  // Another opener shared this attempt and has already reported its failure.
  if (framework_ == nullptr) recordFault(119, status);
  return framework_;
}

void SysAPIFrameworkMgr::lookForChanges() { look(&ImxSysChangeCheck::checkForChanges); }

void SysAPIFrameworkMgr::lookBeforeView() { look(&ImxSysChangeCheck::lookForChanges); }

void SysAPIFrameworkMgr::glanceForChanges() { look(&ImxSysChangeCheck::glanceForChanges); }

void SysAPIFrameworkMgr::look(ZuSysResult (ImxSysChangeCheck::*how)()) {
  // A reference of this call's own, taken under the lock: the framework
  // is ready (and stays so) once it is seen there.
  ImxSysChangeCheck* check = nullptr;
  const bool locked = notificationLock_.lock(kWaitForever);
  // A service without the check hears every change it reports.
  if (framework_ != nullptr &&
      framework_->QueryInterface(ImxSysChangeCheck::kIid, reinterpret_cast<void**>(&check)) != kZuSysOk)
    check = nullptr;
  if (locked) notificationLock_.unlock();
  if (check == nullptr) return;
  // Called with no lock held: the changes found are notified on this
  // thread. A look that failed may have missed one, so it counts as one.
  const ZuSysResult result = (check->*how)();
  check->Release();
  if (result < 0) recordConfigurationChange();
}

bool SysAPIFrameworkMgr::noChangeSince(int64_t viewStamp) {
  const bool locked = notificationLock_.lock(kWaitForever);
  const bool answer = framework_ == nullptr || viewStamp >= changeCount_;
  if (locked) notificationLock_.unlock();
  return answer;
}

bool SysAPIFrameworkMgr::isConfigurationCurrent(int64_t viewStamp, zuerr::Status& status) {
  if (status.isError()) return false;
  if (!noChangeSince(viewStamp)) return false;
  watchAsked_.store(true);
  lookForChanges();
  return noChangeSince(viewStamp);
}

bool SysAPIFrameworkMgr::isKeptViewCurrent(int64_t viewStamp, zuerr::Status& status) {
  if (status.isError()) return false;
  if (!noChangeSince(viewStamp)) return false;
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  const int64_t began = int64_t{now.tv_sec} * 1000000000 + now.tv_nsec;
  int64_t last = lastKeptViewLook_.load();
  if (began - last >= int64_t{kZuSysCheckGapMs} * 1000000 && lastKeptViewLook_.compare_exchange_strong(last, began)) {
    if (keptViewLooks_.load() < kKeptViewLooks) {
      keptViewLooks_.fetch_add(1);
      glanceForChanges();
    } else {
      watchAsked_.store(true);
      lookForChanges();
    }
  }
  return noChangeSince(viewStamp);
}

int64_t SysAPIFrameworkMgr::currentViewStamp() {
  const bool locked = notificationLock_.lock(kWaitForever);
  const int64_t stamp = changeCount_;
  if (locked) notificationLock_.unlock();
  return stamp;
}

void SysAPIFrameworkMgr::recordConfigurationChange() {
  const bool locked = notificationLock_.lock(kWaitForever);
  ++changeCount_;
  if (locked) notificationLock_.unlock();
}

}  // namespace zuslid
