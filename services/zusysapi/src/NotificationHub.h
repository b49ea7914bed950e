// SPDX-License-Identifier: MIT
// The registered notification handlers of one framework.
// Threads: add, notifyAll and clear may run at once on any threads.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "ComRef.h"
#include "zusysapi.h"

namespace zusys {

class NotificationHub {
public:
  void add(ImxSysNotificationHandler* handler);
  // Calls every handler with no lock held, so a handler may take its own
  // locks or register another handler.
  void notifyAll(uint32_t change);
  // Gives back the references to the handlers.
  void clear();

private:
  std::mutex mutex_;
  std::vector<ComRef<ImxSysNotificationHandler>> handlers_;
  uint32_t sequence_ = 0;
};

}  // namespace zusys
