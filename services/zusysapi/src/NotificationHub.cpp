// SPDX-License-Identifier: MIT
#include "NotificationHub.h"

namespace zusys {

// Holds references to the handlers and numbers the changes from 1. A notification works on a copy
// of the list, so handlers cleared meanwhile stay alive and are still called.
void NotificationHub::add(ImxSysNotificationHandler* handler) {
  auto ref = ComRef<ImxSysNotificationHandler>::share(handler);
  std::lock_guard lock(mutex_);
  handlers_.push_back(std::move(ref));
}

void NotificationHub::notifyAll(uint32_t change) {
  std::vector<ComRef<ImxSysNotificationHandler>> handlers;
  uint32_t sequence;
  {
    std::lock_guard lock(mutex_);
    handlers = handlers_;
    sequence = ++sequence_;
  }
  for (const auto& handler : handlers) handler->onConfigurationChanged(change, sequence, 0);
}

void NotificationHub::clear() {
  std::vector<ComRef<ImxSysNotificationHandler>> handlers;
  {
    std::lock_guard lock(mutex_);
    // Swapped out so that the references are released after unlocking.
    handlers.swap(handlers_);
  }
}

}  // namespace zusys
