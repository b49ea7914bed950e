// SPDX-License-Identifier: MIT
#include "runtime/Runtime.h"

#include <atomic>
#include <memory>
#include <new>

#include "platform/ForkGate.h"
#include "zuslid/SysApiEntry.h"

namespace zuvarnok::runtime {

namespace {

// Storage for the process's runtime, whose destructor never runs.
template <class T>
class Kept {
 public:
  Kept() { std::construct_at(object()); }
  T& get() { return *object(); }

 private:
  T* object() { return std::launder(reinterpret_cast<T*>(storage_)); }
  alignas(T) unsigned char storage_[sizeof(T)];
};

// Set once the process's runtime exists; a child of a process that never
// built it has nothing to put right.
std::atomic<Runtime*> built{nullptr};

void putProcessRightInChild() {
  if (Runtime* runtime = built.load()) runtime->putRightInChild();
}

Runtime& buildProcessRuntime() {
  static Kept<Runtime> storage;
  built.store(&storage.get());
  zufork::setChildHook(putProcessRightInChild);
  return storage.get();
}

}  // namespace

Runtime& Runtime::process() {
  static Runtime& runtime = buildProcessRuntime();
  return runtime;
}

void Runtime::putRightInChild() {
  // The service's notification threads may have held this lock.
  frameworks_.renewLockInChild();
  // Record locks are not inherited.
  sharedMemory_.holdAgainInChild();
  // An inotify queue shared with the parent.
  resourceNames_.releaseWatchInChild();
}

}  // namespace zuvarnok::runtime

// The parts of the process's runtime, for the code that uses them.
zuslid::SysAPIFrameworkMgr& zuslid::SysAPIFrameworkMgr::process() {
  return zuvarnok::runtime::Runtime::process().frameworks();
}

zuslid::SharedMemPlaces& zuslid::SharedMemPlaces::process() {
  return zuvarnok::runtime::Runtime::process().sharedMemPlaces();
}

zuslid::SharedMemRegistry& zuslid::SharedMemRegistry::instance() {
  return zuvarnok::runtime::Runtime::process().sharedMemory();
}

zuvarnok::ResourceNameView& zuvarnok::ResourceNameView::process() {
  return zuvarnok::runtime::Runtime::process().resourceNames();
}

zuslid::DeviceCache& zuslid::DeviceCache::process() { return zuvarnok::runtime::Runtime::process().deviceCache(); }

atat::ErrorStore& atat::ErrorStore::instance() { return zuvarnok::runtime::Runtime::process().errors(); }

zuslid::CfqMgr& zuslid::CfqMgr::process() { return zuvarnok::runtime::Runtime::process().queryLibrary(); }

zuslid::ServiceLoader& zuslid::sysApiLoader() { return zuvarnok::runtime::Runtime::process().systemService(); }

zuxlator::LocalRegistrations& zuxlator::LocalRegistrations::process() {
  return zuvarnok::runtime::Runtime::process().translators();
}

zuxlator::RecentAnswers& zuxlator::RecentAnswers::process() {
  return zuvarnok::runtime::Runtime::process().recentAnswers();
}

zuvarnok::VarnokSessionManager& zuvarnok::sessionManager() { return zuvarnok::runtime::Runtime::process().sessions(); }
