// SPDX-License-Identifier: MIT
#pragma once
// The framework of the system configuration service: made once on a
// thread of its own, kept while its owner lives, with the count of the
// change notifications it reported, bound through the loader it is given.
// The process has one, the runtime's (runtime/Runtime.h).
// Threads: every call may run at once on any threads, the service's too;
// renewLockInChild only in a forked child, before anything else.
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/dsc/CzuCS.h"
#include "platform/zuapal/tThreadController.h"
#include "zuerr/Status.h"
#include "zuslid/FrameworkInitThread.h"
#include "zuslid/ServiceLoader.h"
#include "zusysapi.h"

namespace zuslid {

class SysAPIFrameworkMgr {
 public:
  // loader binds the service; it outlives the manager.
  explicit SysAPIFrameworkMgr(ServiceLoader& loader) : loader_(loader) {}
  SysAPIFrameworkMgr(const SysAPIFrameworkMgr&) = delete;
  SysAPIFrameworkMgr& operator=(const SysAPIFrameworkMgr&) = delete;
  // Waits for a running initialisation and releases the framework, which
  // stops the service's notifications to this manager.
  ~SysAPIFrameworkMgr();

  // The process's manager.
  static SysAPIFrameworkMgr& process();

  // A view's stamp is the number of change notifications received when
  // the view was taken: both are counted under one lock, so a change
  // notified after the view always makes it stale and one notified before
  // never does, however close together they come.

  // Starts the initialisation thread unless a framework exists or another
  // caller's initialisation is still running. Returns whether it started
  // one: only then does the thread write viewStamp (on success).
  bool startFrameworkInitialization(int64_t& viewStamp, const std::u16string& experts, zuerr::Status& status);
  // Waits for a running initialisation; null with its failure in status
  // when it failed, after which the next start tries afresh.
  ImxSysFramework* getFramework(zuerr::Status& status);
  // Whether no change was notified after the view of viewStamp; true while
  // there is no framework. Asks the service to look for the changes it
  // cannot hear first (lookForChanges), so where no events arrive a change
  // is seen by the first call after it, not only by the service's timer.
  bool isConfigurationCurrent(int64_t viewStamp, zuerr::Status& status);
  // The same for a view the library keeps for itself (the resource names),
  // which no caller asked about. The framework looks at most once per
  // kZuSysCheckGapMs for the process (the first caller after the gap
  // looks, the others meanwhile take the count as it is); its first
  // kKeptViewLooks looks do not make a framework that does not watch yet
  // start to (they glance at the files' statuses): a short run of
  // names, a lister's, then costs no watcher thread and no inotify watch,
  // whose release makes the process's exit wait for the kernel (a few ms).
  bool isKeptViewCurrent(int64_t viewStamp, zuerr::Status& status);
  static constexpr int kKeptViewLooks = 3;
  // The framework was made to watch (or is, once it can be): a currency
  // question was asked, or the kept view's looks are spent. Another inotify
  // watch then costs the process's exit nothing more.
  bool watchAsked() const { return watchAsked_.load(); }
  // Has a ready framework look now for changes it cannot hear, at most
  // once per kZuSysCheckGapMs for the whole framework; what it finds is
  // counted before this returns. Must be called with no lock held that a
  // notification takes.
  void lookForChanges();
  // The same before a new view is taken, which lists the files again
  // anyway: a service that watches only once asked looks without starting
  // to watch (ImxSysChangeCheck::lookForChanges).
  void lookBeforeView();
  // The same for the kept view, which does not list again: the files'
  // statuses compared with the last listing's, the files listed only when
  // they differ (ImxSysChangeCheck::glanceForChanges).
  void glanceForChanges();
  // The stamp of a view taken now; waits for a running initialisation.
  int64_t currentViewStamp();

  // Called by the notification handler on the service's threads.
  void recordConfigurationChange();
  // What the initialisation binds the service through.
  ServiceLoader& loader() { return loader_; }
  // Guards the initialisation run and the change count.
  Toolcrib::CzuCS& lock() { return notificationLock_; }
  // In a forked child: the lock made afresh, as the thread that may have
  // held it (a service thread reporting a change) is not there.
  void renewLockInChild();

 private:
  void dropFinishedThread();
  bool noChangeSince(int64_t viewStamp);
  void look(ZuSysResult (ImxSysChangeCheck::*how)());

  ServiceLoader& loader_;
  Toolcrib::CzuCS notificationLock_;
  // Serialises start and getFramework among opening threads. It cannot be
  // the notification lock, which the run holds while an opener waits.
  std::mutex startLock_;
  // Written by the run (under the notification lock) and, once it has been
  // joined, read by openers under startLock_.
  ImxSysFramework* framework_ = nullptr;
  std::optional<zuerr::Status> initStatus_;
  std::optional<FrameworkInitThread> initThread_;
  std::optional<zuapal::tThreadController> controller_;
  // Change notifications received; only grows.
  int64_t changeCount_ = 0;
  // When isKeptViewCurrent last had the framework look (monotonic, ns).
  std::atomic<int64_t> lastKeptViewLook_{INT64_MIN / 2};
  std::atomic<int> keptViewLooks_{0};
  std::atomic<bool> watchAsked_{false};
};

}  // namespace zuslid
