#include "DescriptionWatcher.h"

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <map>
#include <string>

#include "NoCase.h"
#include "ServicePaths.h"
#include "Trace.h"
#include "zusysapi.h"

namespace zusys {

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kPathMask =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
constexpr uint32_t kFilesMask = kPathMask | IN_CLOSE_WRITE;

// A watched directory: one on the way to the description directory, waiting
// for its next component, or the description directory itself.
struct Watch {
  std::string next;  // empty for the description directory
  bool ignoreCase;
};

}  // namespace

class DescriptionWatcher::State {
public:
  State(fs::path root, ChangeCallback callback)
      : root_(std::move(root)), callback_(std::move(callback)) {}

  ~State() {
    if (inotifyFd_ >= 0) ::close(inotifyFd_);
    if (stopFd_ >= 0) ::close(stopFd_);
  }

  bool open() {
    inotifyFd_ = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (inotifyFd_ < 0) return fail("inotify_init1");
    stopFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (stopFd_ < 0) return fail("eventfd");
    arm();
    return true;
  }

  void requestStop() {
    stopping_.store(true);
    const uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(stopFd_, &one, sizeof one);
  }

  void run() {
    pollfd fds[2] = {{inotifyFd_, POLLIN, 0}, {stopFd_, POLLIN, 0}};
    while (!stopping_.load()) {
      if (::poll(fds, 2, -1) < 0) {
        if (errno == EINTR) continue;
        fail("poll");
        return;
      }
      if (fds[1].revents != 0) return;
      if (fds[0].revents != 0) drainEvents();
    }
  }

private:
  bool fail(const char* what) {
    traceLine(std::string("cannot watch the description files (") + what + ": " +
              std::strerror(errno) + "); no change notifications");
    return false;
  }

  void unwatchAll() {
    for (const auto& [wd, watch] : watches_) ::inotify_rm_watch(inotifyFd_, wd);
    watches_.clear();
  }

  void watch(const fs::path& dir, uint32_t mask, Watch what) {
    const int wd = ::inotify_add_watch(inotifyFd_, dir.c_str(), mask);
    if (wd >= 0) watches_[wd] = std::move(what);
  }

  // Each directory is watched before its child is looked up, so a child
  // that appears in between is seen by the watch.
  void arm() {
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
        watch(existing, kPathMask, Watch{missing, false});
        if (isDirectory(existing / missing)) continue;
        return;
      }
      fs::path dir = root_;
      for (std::string_view part : kDevicesDirectory) {
        watch(dir, kPathMask, Watch{std::string(part), true});
        auto child = resolveEntry(dir, part);
        if (!child || !isDirectory(*child)) return;
        dir = std::move(*child);
      }
      watch(dir, kFilesMask, Watch{"", true});
      return;
    }
  }

  void notify(uint32_t change) {
    if (!stopping_.load()) callback_(change);
  }

  void rearm() {
    arm();
    notify(kZuSysChangeRescanned);
  }

  void drainEvents() {
    alignas(inotify_event) char buffer[16 * 1024];
    while (!stopping_.load()) {
      const ssize_t got = ::read(inotifyFd_, buffer, sizeof buffer);
      if (got <= 0) return;
      for (ssize_t at = 0; at < got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        handle(*event);
      }
    }
  }

  void handle(const inotify_event& event) {
    if (event.mask & IN_Q_OVERFLOW) return rearm();
    const auto it = watches_.find(event.wd);
    if (it == watches_.end()) return;  // a watch given up by arm
    const Watch& watch = it->second;
    if (event.mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT)) return rearm();
    const std::string_view name = event.len > 0 ? event.name : "";
    if (!watch.next.empty()) {
      const bool onTheWay = watch.ignoreCase ? equalsNoCase(name, watch.next) : name == watch.next;
      if (onTheWay) rearm();
      return;
    }
    if ((event.mask & IN_ISDIR) || !endsWithNoCase(name, ".ini")) return;
    if (event.mask & (IN_CREATE | IN_MOVED_TO))
      notify(kZuSysChangeAdded);
    else if (event.mask & IN_CLOSE_WRITE)
      notify(kZuSysChangeModified);
    else if (event.mask & (IN_DELETE | IN_MOVED_FROM))
      notify(kZuSysChangeRemoved);
  }

  const fs::path root_;
  const ChangeCallback callback_;
  int inotifyFd_ = -1;
  int stopFd_ = -1;
  std::atomic<bool> stopping_{false};
  std::map<int, Watch> watches_;
};

DescriptionWatcher::DescriptionWatcher(fs::path root, ChangeCallback callback)
    : state_(std::make_shared<State>(std::move(root), std::move(callback))) {
  if (!state_->open()) return;
  thread_ = std::thread([state = state_] { state->run(); });
  pthread_setname_np(thread_.native_handle(), "zusysapi-watch");
}

DescriptionWatcher::~DescriptionWatcher() {
  if (!thread_.joinable()) return;
  state_->requestStop();
  // The thread holds the state itself, so it may finish after a detach.
  if (thread_.get_id() == std::this_thread::get_id())
    thread_.detach();
  else
    thread_.join();
}

}  // namespace zusys
