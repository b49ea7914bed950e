// SPDX-License-Identifier: MIT
// The service's watcher thread: waits on every change source and passes
// their changes to one callback.
#pragma once

#include <memory>
#include <vector>

#include "ChangeSource.h"

namespace zusys {

class ServiceWatcher {
public:
  // The sources are set up when they are handed over, so no change made
  // after the constructor returns is missed.
  ServiceWatcher(std::vector<std::unique_ptr<ChangeSource>> sources, ChangeSource::Report callback);
  // Stops the thread; no callback runs after it returns, unless it is
  // called from a callback, in which case that was the last one. Exit
  // stops every watcher's thread too, before static destruction.
  ~ServiceWatcher();

  // Has every source look for the changes it cannot hear, at most once per
  // kZuSysCheckGapMs for all callers together; reports on this thread.
  void check();

  ServiceWatcher(const ServiceWatcher&) = delete;
  ServiceWatcher& operator=(const ServiceWatcher&) = delete;

  class State;

private:
  std::shared_ptr<State> state_;
  bool started_ = false;
};

}  // namespace zusys
