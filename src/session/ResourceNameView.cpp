// SPDX-License-Identifier: MIT
#include "session/ResourceNameView.h"

#include <atomic>
#include <string>
#include <unordered_map>

#include "platform/DirectoryListing.h"
#include "platform/StandardPaths.h"
#include "session/RegistrationStatuses.h"
#include "session/RegistrationWatch.h"
#include "session/Sessions.h"
#include "zuerr/Exception.h"
#include "zuslid/MirProductRegistration.h"
#include "zuslid/SysAPIFrameworkMgr.h"

namespace zuvarnok {

struct ResourceNameView::Snapshot {
  std::unordered_map<std::string, VisaResourceName> byName;  // the first device of each name
  VarnokSession::ConfigurationView configuration;           // of the session it was made from
  zuslid::RegistrationFiles read;  // what that session read
  std::string root;
  // What tells that the registration files are still those read: the
  // watch, else their statuses.
  std::unique_ptr<RegistrationWatch> watch;
  RegistrationStatuses statuses;
  bool reusable = false;
  std::atomic<bool> watchTried{false};  // by watchInstead
};

bool ResourceNameView::watching() const {
  return looked_.load() >= kNamesBeforeWatching || zuslid::SysAPIFrameworkMgr::process().watchAsked();
}

std::shared_ptr<ResourceNameView::Snapshot> ResourceNameView::describe(const VarnokSession& session) {
  auto snapshot = std::make_shared<Snapshot>();
  for (const auto& device : session.devices()) {
    snapshot->byName.try_emplace(device->textAttribute(attr::kDeviceName), visaResourceName(*device));
  }
  snapshot->configuration = session.configurationView();
  snapshot->read = session.registrations().filesRead();
  return snapshot;
}

// The watch (or the statuses) first, then a look at the files: a change
// after the session read them and before the watch began shows in the
// look, one after it is heard. False when the view may not be kept: a file
// changed since it was read, or was read within the file system's clock
// tick, or the directory no longer maps to the one read.
bool ResourceNameView::keepWatching(Snapshot& snapshot, bool withWatch) {
  const zuslid::RegistrationFiles& read = snapshot.read;
  if (!read.settled()) return false;
  snapshot.root = zusysq::rootDirectory();
  const std::string target = zuslid::MirProductRegistration::registrationDirectory();
  const std::string directory = zusysq::nativePath(target);
  if (directory != read.directory()) return false;
  if (withWatch) snapshot.watch = RegistrationWatch::watchFolders(snapshot.root, directory);
  int error = 0;
  const std::vector<zusysq::DirectoryEntry> listing = zusysq::listDirectory(directory, "*.mir", &error);
  if (error != 0) return false;
  if (snapshot.watch && !snapshot.watch->watchFiles(directory, listing)) snapshot.watch.reset();
  if (!snapshot.watch && !snapshot.statuses.take(snapshot.root, target, directory, listing)) return false;
  return zuslid::RegistrationFiles::look(directory, listing).sameAs(read);
}

void ResourceNameView::offer(const VarnokSession& session, uint32_t handle) {
  if (handle != 0 && session.listsEveryDriver()) offered_.store(handle);
}

std::shared_ptr<ResourceNameView::Snapshot> ResourceNameView::adopt() {
  const uint32_t handle = offered_.load();
  if (handle == 0) return nullptr;
  std::shared_ptr<Snapshot> snapshot;
  // The session stays open while it is read; closed already, it is not found.
  sessionManager().read(handle, [&](VarnokSession* session) {
    // Files read within the clock tick: what it read cannot be told from them.
    if (session != nullptr && session->listsEveryDriver() && session->registrations().filesRead().settled()) {
      snapshot = describe(*session);
    }
  });
  if (!snapshot || !keepWatching(*snapshot, watching()) || !stillCurrent(*snapshot)) return nullptr;
  snapshot->reusable = true;
  return snapshot;
}

std::shared_ptr<ResourceNameView::Snapshot> ResourceNameView::take() {
  const VarnokSessionRef session(new VarnokSession("", SessionKind::kInstalledDevices));
  std::shared_ptr<Snapshot> snapshot = describe(*session);
  snapshot->reusable = keepWatching(*snapshot, watching());
  return snapshot;
}

// The same view, heard by a watch from now on.
void ResourceNameView::watchInstead(const std::shared_ptr<Snapshot>& looked) {
  auto watched = std::make_shared<Snapshot>();
  watched->byName = looked->byName;
  watched->configuration = looked->configuration;
  watched->read = looked->read;
  if (!keepWatching(*watched, true) || !watched->watch) return;  // it goes on looking
  std::lock_guard guard(mutex_);
  if (kept_ == looked) kept_ = std::move(watched);
}

bool ResourceNameView::stillCurrent(const Snapshot& snapshot) {
  if (zusysq::rootDirectory() != snapshot.root ||
      (snapshot.watch ? snapshot.watch->heard() : !snapshot.statuses.unchanged())) {
    return false;
  }
  try {
    return VarnokSession::isKeptViewCurrent(snapshot.configuration);
  } catch (const zuerr::Exception&) {
    return false;  // a fresh session reports it, if it still holds
  }
}

std::optional<VisaResourceName> ResourceNameView::find(const char* deviceName) {
  std::shared_ptr<Snapshot> snapshot;
  {
    std::lock_guard guard(mutex_);
    snapshot = kept_;
  }
  if (!snapshot || !stillCurrent(*snapshot)) {
    {
      std::lock_guard guard(mutex_);
      if (kept_ == snapshot) kept_.reset();
    }
    snapshot = adopt();
    if (!snapshot) snapshot = take();
    if (snapshot->reusable) {
      std::lock_guard guard(mutex_);
      kept_ = snapshot;
    }
  } else if (!snapshot->watch) {
    looked_.fetch_add(1);
    if (watching() && !snapshot->watchTried.exchange(true)) watchInstead(snapshot);
  }
  const auto found = snapshot->byName.find(deviceName);
  if (found == snapshot->byName.end()) return std::nullopt;
  return found->second;
}

void ResourceNameView::releaseWatchInChild() {
  // No call is inside the library while a child is made (the fork gate).
  if (kept_ && kept_->watch) kept_->watch->releaseInChild();
}

}  // namespace zuvarnok
