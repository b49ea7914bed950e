// SPDX-License-Identifier: MIT
#pragma once
// Runs one iThread body at a time on a thread of its own. Used by one
// owning thread: start and join take no lock.
#include <cstdint>

#include "platform/zuapal/iThread.h"
#include "platform/zuapal/tStatus.h"
#include "platform/zuapal/tThread.h"

namespace nZUVARNOK100::nZUAPAL000 {

class tThreadController {
 public:
  tThreadController() = default;
  tThreadController(const tThreadController&) = delete;
  tThreadController& operator=(const tThreadController&) = delete;
  // Gives up the handle without joining; join first to wait for the body.
  virtual ~tThreadController();

  // -52016 while the previous thread has not been joined.
  void start(iThread& body, int32_t priority, const char* name, tStatus& status);
  // Priority 0, name "zuVarnok".
  void start(iThread& body, tStatus& status);
  void join();

  const tThread& thread() const { return thread_; }

 private:
  static void runBody(void* body);

  tThread thread_;
};

}  // namespace nZUVARNOK100::nZUAPAL000
