#pragma once
// The process's one framework of the system configuration service: made
// once on a thread of its own, kept until unload, with the time of the
// last change notification it reported.
#include <cstdint>
#include <string>

#include "platform/dsc/CzuCS.h"
#include "zuerr/Status.h"
#include "zusysapi.h"

namespace zuslid {

class SysAPIFrameworkMgr {
 public:
  // Starts the initialisation thread unless a framework exists or another
  // caller's initialisation is still running. Returns whether it started
  // one: only then does the thread write initTime (on success).
  static bool startFrameworkInitialization(int64_t& initTime, const std::u16string& experts,
                                           zuerr::Status& status);
  // Waits for a running initialisation; null with its failure in status
  // when it failed, after which the next start tries afresh.
  static ImxSysFramework* getFramework(zuerr::Status& status);
  // Whether no change was notified after initTime (same second counts as
  // current); true while there is no framework.
  static bool isConfigurationCurrent(int64_t initTime, zuerr::Status& status);

  // Called by the notification handler on the service's threads.
  static void recordConfigurationChange();
  // Guards the initialisation run and the change time.
  static Toolcrib::CzuCS& lock();
};

}  // namespace zuslid
