// SPDX-License-Identifier: MIT
// Watches the description directory and the hardware settings files with
// inotify and reports every change of them.
#pragma once

#include <filesystem>
#include <map>
#include <string>

#include "ChangeSource.h"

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

private:
  // A watched directory: one on the way to the description directory,
  // waiting for its next component, or the description directory itself.
  struct Watch {
    std::string next;  // empty for the description directory
    bool ignoreCase;
    bool settings;  // the service directory, which holds the hardware settings
  };

  void unwatchAll();
  void watch(const std::filesystem::path& dir, uint32_t mask, Watch what);
  void arm();
  void armOnce();
  void handle(const inotify_event& event, const Report& report);

  const std::filesystem::path root_;
  int inotifyFd_ = -1;
  std::map<int, Watch> watches_;
};

}  // namespace zusys
