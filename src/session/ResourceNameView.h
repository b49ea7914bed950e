// SPDX-License-Identifier: MIT
#pragma once
// The devices that zuVarnok_GetVISAResourceName looks names up in: what an
// installed-devices session over every driver lists, kept while the
// configuration that session listed is current and no registration file
// (nor a directory on the way to them, nor the root) has changed, so that
// naming each device of a list costs a lookup rather than a session of its
// own. The view is made from an open session that lists what a session
// over every driver would (offered at its open), else from a session of
// its own. While it is kept, an inotify watch (RegistrationWatch) hears
// the registration files change; without one it looks at their statuses.
// Threads: find and offer may run at once on any threads (one mutex, not
// held while a session is made or asked); releaseWatchInChild only in a
// forked child, before anything else.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

#include "session/VisaResource.h"

namespace zuslid {
class RegistrationFiles;
}

namespace zuvarnok {

class VarnokSession;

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

  // The session of this handle was opened and lists what a session over
  // every driver lists: the next view may be made from it while it is open
  // and its files and configuration are still those it read.
  void offer(const VarnokSession& session, uint32_t handle);

  // The inherited watch's descriptor is the parent's too: the child closes
  // it and makes its view afresh. Async-signal-safe.
  void releaseWatchInChild();

 private:
  struct Snapshot;
  static std::shared_ptr<Snapshot> describe(const VarnokSession& session);
  static bool keepWatching(Snapshot& snapshot, bool withWatch);
  std::shared_ptr<Snapshot> adopt();
  std::shared_ptr<Snapshot> take();
  void watchInstead(const std::shared_ptr<Snapshot>& looked);
  bool watching() const;
  static bool stillCurrent(const Snapshot& snapshot);

  std::mutex mutex_;  // guards kept_ only: sessions are made and asked outside it
  std::shared_ptr<Snapshot> kept_;
  std::atomic<uint32_t> offered_{0};  // a handle, 0 for none
  static constexpr uint64_t kNamesBeforeWatching = 256;
  std::atomic<uint64_t> looked_{0};  // names answered by looking at the statuses
};

}  // namespace zuvarnok
