// SPDX-License-Identifier: MIT
#include "DescriptionWatcher.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "DescriptionStamp.h"
#include "NoCase.h"
#include "ServicePaths.h"
#include "platform/UnreadablePlace.h"
#include "Trace.h"
#include "zusysapi.h"

namespace zusys {

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kPathMask =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
constexpr uint32_t kFilesMask = kPathMask | IN_CLOSE_WRITE;

bool isSettingsFile(std::string_view name) {
  for (std::string_view file : kHardwareSettingsFiles)
    if (equalsNoCase(name, file)) return true;
  return false;
}

}  // namespace

DescriptionWatcher::DescriptionWatcher(fs::path root) : root_(std::move(root)) {
  inotifyFd_ = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  if (inotifyFd_ < 0)
    lookInstead("inotify_init1", errno);
  else
    arm();
}

// Without a watch on every directory a change could go unheard, so from
// now on each check compares the files' stamp (for good: a watch that could
// not be had once is likely not to be had the next time either).
void DescriptionWatcher::lookInstead(const char* call, int error) {
  if (blind_.load()) return;
  traceLine(std::string("cannot watch the description files (") + call + ": " + std::strerror(error) +
            "); they are looked at each time a session asks whether it is current");
  const std::lock_guard lock(stampLock_);
  stamp_ = takeDescriptionStamp(root_);
  blind_.store(true);
}

void DescriptionWatcher::check(const Report& report) {
  if (!blind_.load()) return;
  {
    DescriptionStamp now = takeDescriptionStamp(root_);
    const std::lock_guard lock(stampLock_);
    if (now == stamp_) return;
    stamp_ = std::move(now);
  }
  report(kZuSysChangeRescanned);
}

DescriptionWatcher::~DescriptionWatcher() {
  if (inotifyFd_ >= 0) ::close(inotifyFd_);
}

void DescriptionWatcher::unwatchAll() {
  for (const auto& [wd, watch] : watches_) ::inotify_rm_watch(inotifyFd_, wd);
  watches_.clear();
}

void DescriptionWatcher::watch(const fs::path& dir, uint32_t mask, Watch what) {
  const int wd = ::inotify_add_watch(inotifyFd_, dir.c_str(), mask);
  if (wd >= 0) {
    watches_[wd] = std::move(what);
  } else if (errno != ENOENT && errno != ENOTDIR) {
    // Gone meanwhile: its parent's watch has seen that. Anything else
    // (ENOSPC for the watch limit, EACCES, ENOMEM) leaves it unwatched.
    lookInstead("inotify_add_watch", errno);
  }
}

// Each directory is watched before its child is looked up, so a child that
// appears in between is seen by the watch. A directory that cannot be
// listed ends the arming there: the watches made so far see it change,
// and the readers report it.
void DescriptionWatcher::arm() {
  try {
    armOnce();
  } catch (const zufile::UnreadablePlace&) {
  }
}

void DescriptionWatcher::armOnce() {
  for (int attempt = 0; attempt < 16; ++attempt) {
    unwatchAll();
    fs::path existing = root_;
    std::string missing;
    while (!isDirectory(existing)) {
      const fs::path parent = existing.parent_path();
      if (parent == existing || parent.empty()) return;
      missing = existing.filename().string();
      existing = parent;
    }
    if (existing != root_) {
      watch(existing, kPathMask, Watch{missing, false, false});
      if (isDirectory(existing / missing)) continue;
      return;
    }
    fs::path dir = root_;
    for (size_t i = 0; i < kDevicesDirectory.size(); ++i) {
      const std::string_view part = kDevicesDirectory[i];
      // The description directory's parent is the service directory.
      const bool settings = i + 1 == kDevicesDirectory.size();
      watch(dir, settings ? kFilesMask : kPathMask, Watch{std::string(part), true, settings});
      auto child = resolveEntry(dir, part);
      if (!child || !isDirectory(*child)) return;
      dir = std::move(*child);
    }
    watch(dir, kFilesMask, Watch{"", true, false});
    return;
  }
}

void DescriptionWatcher::drain(const Report& report) {
  alignas(inotify_event) char buffer[16 * 1024];
  while (true) {
    const ssize_t got = ::read(inotifyFd_, buffer, sizeof buffer);
    if (got <= 0) return;
    for (ssize_t at = 0; at < got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      handle(*event, report);
    }
  }
}

void DescriptionWatcher::handle(const inotify_event& event, const Report& report) {
  const auto rescan = [&] {
    arm();
    report(kZuSysChangeRescanned);
  };
  if (event.mask & IN_Q_OVERFLOW) return rescan();
  const auto it = watches_.find(event.wd);
  if (it == watches_.end()) return;  // a watch given up by arm
  const Watch& watch = it->second;
  if (event.mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT)) return rescan();
  const std::string_view name = event.len > 0 ? event.name : "";
  if (!watch.next.empty()) {
    const bool onTheWay = watch.ignoreCase ? equalsNoCase(name, watch.next) : name == watch.next;
    if (onTheWay) return rescan();
    // Any change of a settings file, however it is made, is one change.
    if (watch.settings && !(event.mask & IN_ISDIR) && isSettingsFile(name))
      report(kZuSysChangeModified);
    return;
  }
  if ((event.mask & IN_ISDIR) || !endsWithNoCase(name, ".ini")) return;
  if (event.mask & (IN_CREATE | IN_MOVED_TO))
    report(kZuSysChangeAdded);
  else if (event.mask & IN_CLOSE_WRITE)
    report(kZuSysChangeModified);
  else if (event.mask & (IN_DELETE | IN_MOVED_FROM))
    report(kZuSysChangeRemoved);
}

}  // namespace zusys
