// SPDX-License-Identifier: MIT
#pragma once
// The process-wide state of the core in one object. Its parts are built in
// the order of the members below and torn down in reverse, so that a part
// built later, which may use those before it, goes first.
//
// The process's runtime (process()) is built on the first call that needs
// any part of it and kept until the process ends: the caller's threads and
// the services' notification threads may still call in while exit runs the
// static destructors. Any other runtime is torn down whole by its
// destructor (tests). Building allocates nothing, so it cannot fail, and
// it may happen while the library's static objects are made (the scripted
// translator installs itself then).
//
// Threads: the parts guard themselves; process() may run at once on any
// threads; putRightInChild only in a forked child, before anything else.
#include "atat/ErrorStore.h"
#include "session/ResourceNameView.h"
#include "session/Sessions.h"
#include "zuslid/CfqMgr.h"
#include "zuslid/DeviceManagement.h"
#include "zuslid/ServiceLoader.h"
#include "zuslid/SysAPIFrameworkMgr.h"
#include "zuslid/utilities/SharedMemDirectory.h"
#include "zuslid/utilities/SharedMemRegistry.h"
#include "zuxlator/LocalRegistrations.h"
#include "zuxlator/RecentAnswers.h"

namespace zuvarnok::runtime {


class Runtime {
 public:
  Runtime() = default;
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;
  ~Runtime() = default;

  static Runtime& process();

  atat::ErrorStore& errors() { return errors_; }
  zuxlator::LocalRegistrations& translators() { return translators_; }
  zuslid::SharedMemPlaces& sharedMemPlaces() { return sharedMemPlaces_; }
  zuslid::SharedMemRegistry& sharedMemory() { return sharedMemory_; }
  zuslid::DeviceCache& deviceCache() { return deviceCache_; }
  zuslid::ServiceLoader& systemService() { return systemService_; }
  zuslid::SysAPIFrameworkMgr& frameworks() { return frameworks_; }
  zuslid::CfqMgr& queryLibrary() { return queryLibrary_; }
  VarnokSessionManager& sessions() { return sessions_; }
  ResourceNameView& resourceNames() { return resourceNames_; }
  zuxlator::RecentAnswers& recentAnswers() { return recentAnswers_; }

  // What a forked child puts right before its first call (see
  // platform/ForkGate.h): locks of threads the fork gate does not cover,
  // record locks a child does not inherit. Only async-signal-safe calls.
  void putRightInChild();

 private:
  // The first failure of the process, which any part may store.
  atat::ErrorStore errors_;
  // The translators built into the library, which describe failures.
  zuxlator::LocalRegistrations translators_;
  // Where the cross-process files of each root are, directories open.
  zuslid::SharedMemPlaces sharedMemPlaces_;
  // This process's copies of the shared blocks, files held.
  zuslid::SharedMemRegistry sharedMemory_{sharedMemPlaces_};
  // The device numbering: its cross-process lock and its block.
  zuslid::DeviceCache deviceCache_{sharedMemPlaces_, sharedMemory_};
  // The system configuration service, once bound, with the loader's reason.
  zuslid::ServiceLoader systemService_{zuslid::kSystemConfigurationService};
  // The framework of the system configuration service, bound by the above.
  zuslid::SysAPIFrameworkMgr frameworks_{systemService_};
  // The configuration query library, once bound.
  zuslid::CfqMgr queryLibrary_;
  // The open sessions, which hold objects of all the parts above.
  VarnokSessionManager sessions_;
  // The devices resource names are looked up in: a session of its own,
  // kept while current, which holds objects of the parts above.
  ResourceNameView resourceNames_;
  // Descriptions given lately, of failures any part above raised.
  zuxlator::RecentAnswers recentAnswers_;
};

}  // namespace zuvarnok::runtime
