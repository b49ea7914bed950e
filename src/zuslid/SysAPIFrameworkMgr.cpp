// SPDX-License-Identifier: MIT
#include "zuslid/SysAPIFrameworkMgr.h"

#include <mutex>
#include <new>

#include "platform/zuapal/StatusBridge.h"
#include "platform/zuapal/tThreadController.h"
#include "zuerr/Codes.h"
#include "zuerr/Failure.h"
#include "zuslid/FrameworkInitThread.h"

namespace zuslid {

namespace {

constexpr const char* kSource = "zuslid\\SysAPIFrameworkMgr";
constexpr const char* kSoftwareFault = "zuapalerr_softwareFaultAPALInternalUseOnly";
constexpr uint32_t kWaitForever = 0xFFFFFFFF;

// Built at load and never destroyed: the service may still notify while
// the process ends.
Toolcrib::CzuCS* const notificationLock = new Toolcrib::CzuCS;
// Serialises start and getFramework among opening threads. It cannot be
// the notification lock, which the run holds while an opener waits.
std::mutex startLock;

// Written by the run (under the notification lock) and, once it has been
// joined, read by openers under startLock.
ImxSysFramework* framework = nullptr;
zuerr::Status* initStatus = nullptr;
FrameworkInitThread* initThread = nullptr;
zuapal::tThreadController* controller = nullptr;
// Change notifications received; only grows.
int64_t changeCount = 0;

bool recordFault(int line, zuerr::Status& status) {
  zuerr::Failure(zuerr::codes::kSoftwareFault, kSoftwareFault, {kSource, line}).recordInto(status);
  return false;
}

void dropFinishedThread() {
  controller->join();
  delete controller;
  controller = nullptr;
  delete initThread;
  initThread = nullptr;
}

}  // namespace

Toolcrib::CzuCS& SysAPIFrameworkMgr::lock() { return *notificationLock; }

void SysAPIFrameworkMgr::renewLockInChild() {
  // Its storage is reused: a lock held by a thread the child lacks can be
  // neither unlocked nor destroyed.
  new (notificationLock) Toolcrib::CzuCS;
}

bool SysAPIFrameworkMgr::startFrameworkInitialization(int64_t& viewStamp, const std::u16string& experts,
                                                      zuerr::Status& status) {
  if (status.isError()) return false;
  std::lock_guard guard(startLock);
  if (controller != nullptr || framework != nullptr) return false;

  delete initStatus;
  initStatus = new (std::nothrow) zuerr::Status();
  if (initStatus == nullptr) return recordFault(169, status);
  initThread = new (std::nothrow) FrameworkInitThread(viewStamp, framework, *initStatus, experts);
  if (initThread == nullptr) return recordFault(176, status);
  controller = new (std::nothrow) zuapal::tThreadController();
  if (controller == nullptr) {
    delete initThread;
    initThread = nullptr;
    return recordFault(190, status);
  }
  // A thread that cannot start is reported by getFramework, like any
  // failed initialisation.
  zuapal::tStatus threadStatus;
  controller->start(*initThread, threadStatus);
  if (threadStatus.code == zuerr::codes::kOsFault && controller->thread().startError != 0) {
    // The platform record has no room for the reason; the caller needs it.
    zuerr::Failure(zuerr::codes::kOsFault, "zuapalerr_osFault", {threadStatus.file, static_cast<int>(threadStatus.line)})
        .errnoError(controller->thread().startError)
        .recordInto(*initStatus);
  } else {
    zuapal::bridgeIntoStatus(threadStatus, *initStatus);
  }
  return true;
}

ImxSysFramework* SysAPIFrameworkMgr::getFramework(zuerr::Status& status) {
  if (status.isError()) return nullptr;
  std::lock_guard guard(startLock);
  if (controller != nullptr) dropFinishedThread();
  if (initStatus != nullptr && initStatus->isError()) {
    zuerr::merge(status, *initStatus);
    delete initStatus;
    initStatus = nullptr;
    return nullptr;
  }
  // Another opener shared this attempt and has already reported its failure.
  if (framework == nullptr) recordFault(119, status);
  return framework;
}

bool SysAPIFrameworkMgr::isConfigurationCurrent(int64_t viewStamp, zuerr::Status& status) {
  if (status.isError()) return false;
  const bool locked = notificationLock->lock(kWaitForever);
  const bool current = framework == nullptr || viewStamp >= changeCount;
  if (locked) notificationLock->unlock();
  return current;
}

int64_t SysAPIFrameworkMgr::currentViewStamp() {
  const bool locked = notificationLock->lock(kWaitForever);
  const int64_t stamp = changeCount;
  if (locked) notificationLock->unlock();
  return stamp;
}

void SysAPIFrameworkMgr::recordConfigurationChange() {
  const bool locked = notificationLock->lock(kWaitForever);
  ++changeCount;
  if (locked) notificationLock->unlock();
}

}  // namespace zuslid
