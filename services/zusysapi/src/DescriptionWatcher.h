// SPDX-License-Identifier: MIT
// Watches the description directory and the hardware settings files with
// inotify and reports every change of them. Where inotify or a watch
// cannot be had, it compares their stamp at each check instead, and
// reports a change found as kZuSysChangeRescanned.
// Threads: drain on the watcher thread, check on any thread at once.
#pragma once

#include <atomic>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>

#include "ChangeSource.h"
#include "DescriptionStamp.h"

struct inotify_event;

namespace zusys {

class DescriptionWatcher final : public ChangeSource {
public:
  // The watches are in place when the constructor returns. The directory
  // (and the root) need not exist yet: the nearest existing ancestor is
  // watched until they appear.
  explicit DescriptionWatcher(std::filesystem::path root);
  ~DescriptionWatcher() override;

  DescriptionWatcher(const DescriptionWatcher&) = delete;
  DescriptionWatcher& operator=(const DescriptionWatcher&) = delete;

  int descriptor() const override { return inotifyFd_; }
  void drain(const Report& report) override;
  void check(const Report& report) override;

private:
  // A watched directory: one on the way to the description directory,
  // waiting for its next component, or the description directory itself.
  struct Watch {
    std::string next;  // empty for the description directory
    bool ignoreCase;
    bool settings;  // the service directory, which holds the hardware settings
  };

  void lookInstead(const char* call, int error);
  void unwatchAll();
  void watch(const std::filesystem::path& dir, uint32_t mask, Watch what);
  void arm();
  void armOnce();
  void handle(const inotify_event& event, const Report& report);

  const std::filesystem::path root_;
  int inotifyFd_ = -1;
  std::map<int, Watch> watches_;
  std::atomic<bool> blind_{false};  // set for good once a watch could not be had
  std::mutex stampLock_;
  DescriptionStamp stamp_;
};

}  // namespace zusys
