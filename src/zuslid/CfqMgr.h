// SPDX-License-Identifier: MIT
#pragma once
// Access to the optional configuration query library "zuicfq32": loaded on
// first use, once per process, with its nine entry points.
// Threads: every call may run at once on any threads; entries() only once
// loaded() is true.
#include <atomic>
#include <mutex>
#include <string>

#include "zuerr/Status.h"
#include "zuicfq32.h"
#include "zuslid/ServiceLoader.h"

namespace zuslid {

// In the order they are resolved (kConfigurationQueryService).
struct CfqEntryPoints {
  CfqGetCurrentConfigurationFn getCurrentConfiguration = nullptr;
  CfqIsCurrentConfigCurrentFn isCurrentConfigCurrent = nullptr;
  CfqDestroyFn destroy = nullptr;
  CfqGetDeviceFn getDevice = nullptr;
  CfqGetObjectFn getObject = nullptr;
  CfqGetU32AttribFn getU32Attrib = nullptr;
  CfqGetCStringAttribFn getCStringAttrib = nullptr;
  CfqGetDeviceNumberFn getDeviceNumber = nullptr;
  CfqGetDevicesFn getDevices = nullptr;
  // Optional, not one of the nine: which place an unreadable file was.
  CfqGetLastFailureFn getLastFailure = nullptr;
};

class CfqMgr {
 public:
  // The process's manager, over the library of kConfigurationQueryService:
  // the runtime's (runtime/Runtime.h).
  static CfqMgr& process();

  explicit CfqMgr(std::string moduleName = kConfigurationQueryService.moduleName)
      : loader_(kConfigurationQueryService, std::move(moduleName)) {}
  CfqMgr(const CfqMgr&) = delete;
  CfqMgr& operator=(const CfqMgr&) = delete;

  // Tries the library once. A missing library leaves the status clear; a
  // missing entry point leaves the lookup's -52005 there. Concurrent first
  // calls wait for the one attempt.
  void loadCfq(zuerr::Status& status);
  // True once the library is loaded with all nine entry points.
  bool loaded() const { return loaded_.load(std::memory_order_acquire); }
  // Valid only while loaded() is true.
  const CfqEntryPoints& entries() const { return entries_; }
  // How the library was bound (after loadCfq): file, loader's reason,
  // entry points missing.
  std::shared_ptr<const ServiceBinding> binding() { return loader_.bind().binding; }

  // The library answers currency for the configuration read last, by any
  // session. So that each session answers for its own view, the manager
  // remembers which configuration that was: the view a read gives is its
  // handle, 0 when the read failed.

  // CfqGetCurrentConfiguration, remembering the view it gives. Valid only
  // while loaded() is true.
  int32_t getCurrentConfiguration(CfqHandle& configuration);
  // True when the library is absent, or when view is the configuration the
  // latest read gave and the library reports that one current.
  bool isCfqConfigurationCurrent(CfqHandle view, zuerr::Status& status);

 private:
  void attempt(zuerr::Status& status);

  ServiceLoader loader_;
  std::mutex attemptLock_;
  std::atomic<bool> attempted_{false};
  std::atomic<bool> loaded_{false};
  CfqEntryPoints entries_;
  // A read and the view it gives are one step for a currency question.
  std::mutex viewLock_;
  CfqHandle latestView_ = 0;
};

}  // namespace zuslid
