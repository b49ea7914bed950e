// SPDX-License-Identifier: MIT
#pragma once
// The process's one framework of the system configuration service: made
// once on a thread of its own, kept until unload, with the count of the
// change notifications it reported.
// Threads: every call may run at once on any threads, the service's too;
// renewLockInChild only in a forked child, before anything else.
#include <cstdint>
#include <string>

#include "platform/dsc/CzuCS.h"
#include "zuerr/Status.h"
#include "zusysapi.h"

namespace zuslid {

class SysAPIFrameworkMgr {
 public:
  // A view's stamp is the number of change notifications received when
  // the view was taken: both are counted under one lock, so a change
  // notified after the view always makes it stale and one notified before
  // never does, however close together they come.

  // Starts the initialisation thread unless a framework exists or another
  // caller's initialisation is still running. Returns whether it started
  // one: only then does the thread write viewStamp (on success).
  static bool startFrameworkInitialization(int64_t& viewStamp, const std::u16string& experts,
                                           zuerr::Status& status);
  // Waits for a running initialisation; null with its failure in status
  // when it failed, after which the next start tries afresh.
  static ImxSysFramework* getFramework(zuerr::Status& status);
  // Whether no change was notified after the view of viewStamp; true while
  // there is no framework.
  static bool isConfigurationCurrent(int64_t viewStamp, zuerr::Status& status);
  // The stamp of a view taken now; waits for a running initialisation.
  static int64_t currentViewStamp();

  // Called by the notification handler on the service's threads.
  static void recordConfigurationChange();
  // Guards the initialisation run and the change count.
  static Toolcrib::CzuCS& lock();
  // In a forked child: the lock made afresh, as the thread that may have
  // held it (a service thread reporting a change) is not there.
  static void renewLockInChild();
};

}  // namespace zuslid
