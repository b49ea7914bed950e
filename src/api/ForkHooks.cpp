// SPDX-License-Identifier: MIT
// What a forked child of a process using the library puts right before
// its first call (see platform/ForkGate.h): the exports hold the gate, so
// no library lock is held at the fork but these.
#include "platform/ForkGate.h"
#include "zuslid/SysAPIFrameworkMgr.h"
#include "zuslid/utilities/SharedMemRegistry.h"

namespace {

void putRightInChild() {
  // The service's notification threads may have held this lock.
  zuslid::SysAPIFrameworkMgr::renewLockInChild();
  // Record locks are not inherited.
  zuslid::SharedMemRegistry::instance().holdAgainInChild();
}

struct Hook {
  Hook() { zufork::setChildHook(putRightInChild); }
} hook;

}  // namespace
