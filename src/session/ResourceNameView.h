// SPDX-License-Identifier: MIT
#pragma once
// The devices that zuVarnok_GetVISAResourceName looks names up in: what a
// fresh installed-devices session over every driver lists, kept while that
// session's configuration is current and no registration file (nor the
// root) has changed, so that naming each device of a list costs a lookup
// rather than a session of its own.
// Threads: find may run at once on any threads (one mutex, not held while
// a session is made or asked).
#include <memory>
#include <mutex>
#include <optional>

#include "session/VisaResource.h"

namespace zuvarnok {

class ResourceNameView {
 public:
  ResourceNameView() = default;
  ResourceNameView(const ResourceNameView&) = delete;
  ResourceNameView& operator=(const ResourceNameView&) = delete;

  // The process's view, a part of its runtime.
  static ResourceNameView& process();

  // The resource name of the first listed device called deviceName (names
  // compared exactly); nullopt when none is. Raises what opening the
  // session raises.
  std::optional<VisaResourceName> find(const char* deviceName);

 private:
  struct Snapshot;
  static std::shared_ptr<const Snapshot> take();
  static bool stillCurrent(const Snapshot& snapshot);

  std::mutex mutex_;  // guards kept_ only: sessions are made and asked outside it
  std::shared_ptr<const Snapshot> kept_;
};

}  // namespace zuvarnok
