// Watches the description directory with inotify on a thread of its own and
// reports every change of a description file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

namespace zusys {

class DescriptionWatcher {
public:
  // change: one of kZuSysChange*.
  using ChangeCallback = std::function<void(uint32_t change)>;

  // The watches are in place when the constructor returns, so no change
  // made after it is missed. The directory (and the root) need not exist
  // yet: the nearest existing ancestor is watched until they appear.
  DescriptionWatcher(std::filesystem::path root, ChangeCallback callback);
  // Stops the thread; no callback runs after it returns, unless it is
  // called from a callback, in which case that was the last one.
  ~DescriptionWatcher();

  DescriptionWatcher(const DescriptionWatcher&) = delete;
  DescriptionWatcher& operator=(const DescriptionWatcher&) = delete;

private:
  class State;
  std::shared_ptr<State> state_;
  std::thread thread_;
};

}  // namespace zusys
