// SPDX-License-Identifier: MIT
#include "ServiceWatcher.h"

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

#include "Trace.h"
#include "platform/ForkGate.h"
#include "zusysapi.h"

namespace zusys {

class ServiceWatcher::State {
public:
  State(std::vector<std::unique_ptr<ChangeSource>> sources, ChangeSource::Report callback)
      : callback_(std::move(callback)) {
    for (auto& source : sources) {
      if (source == nullptr) continue;
      if (source->descriptor() >= 0) polled_.push_back(source.get());
      sources_.push_back(std::move(source));
    }
  }

  ~State() {
    if (stopFd_ >= 0) ::close(stopFd_);
  }

  bool open() {
    if (polled_.empty()) return false;
    stopFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    // Without the watcher every session would stay current whatever
    // changes: no framework is better than one that cannot notice.
    if (stopFd_ < 0) throw std::system_error(errno, std::generic_category(), "eventfd for the watcher thread");
    return true;
  }

  void start(std::shared_ptr<State> self) {
    thread_ = std::thread([state = std::move(self)] {
      state->worker_.store(std::this_thread::get_id());
      state->run();
    });
    worker_.store(thread_.get_id());
    pthread_setname_np(thread_.native_handle(), "zusysapi-watch");
  }

  // Ends the thread and waits until it is gone; the first of the owner's
  // destructor and the exit-time stop does it, the other finds it done.
  // On the thread itself (a handler that releases the framework) it only
  // asks: whoever joins is waiting for it to return, or else nobody will.
  void stop() {
    requestStop();
    if (worker_.load() == std::this_thread::get_id()) {
      if (!stopLock_.try_lock()) return;
      if (thread_.joinable()) thread_.detach();
      stopLock_.unlock();
      return;
    }
    const std::lock_guard lock(stopLock_);
    if (thread_.joinable()) thread_.join();
  }

  // Nothing may leave a thread's body: that would end the process.
  void run() noexcept {
    try {
      watch();
    } catch (...) {
      // Said without allocating: running out of memory is the likely cause.
      static const char kLine[] = "zusysapi: the watcher thread stops (out of memory); no change notifications\n";
      [[maybe_unused]] const auto written = ::write(STDERR_FILENO, kLine, sizeof kLine - 1);
    }
  }

  // The first caller after the gap looks; the others meanwhile take the
  // counts as they are. The stamp is when the look began, so a change made
  // during it is seen by the next one.
  void check() {
    const int64_t began = monotonicNs();
    if (began - lastCheck_.load() < kGapNs) return;
    const std::lock_guard lock(checkLock_);
    if (began < lastCheck_.load()) return;  // another caller looked meanwhile
    lastCheck_.store(monotonicNs());
    const ChangeSource::Report report = [this](uint32_t change) {
      if (!stopping_.load()) callback_(change);
    };
    for (const auto& source : sources_) source->check(report);
  }

  void watch() {
    std::vector<pollfd> fds;
    for (const ChangeSource* source : polled_) fds.push_back({source->descriptor(), POLLIN, 0});
    fds.push_back({stopFd_, POLLIN, 0});
    bool reported = false;
    const ChangeSource::Report report = [this, &reported](uint32_t change) {
      reported = true;
      if (!stopping_.load()) callback_(change);
    };
    while (!stopping_.load()) {
      if (::poll(fds.data(), fds.size(), -1) < 0) {
        if (errno == EINTR) continue;
        traceLine(std::string("the watcher thread stops (poll: ") + std::strerror(errno) +
                  "); no change notifications");
        return;
      }
      if (fds.back().revents != 0) return;
      for (size_t i = 0; i < polled_.size() && !stopping_.load(); ++i) {
        if (fds[i].revents == 0) continue;
        // A fork waits until this thread is between two drains: a child
        // must not inherit libudev's lock or a handler's lock taken here.
        const zufork::Pass pass;
        reported = false;
        polled_[i]->drain(report);
        if (!reported) continue;
        for (const auto& source : sources_)
          if (source.get() != polled_[i]) source->othersChanged();
      }
    }
  }

private:
  static constexpr int64_t kGapNs = int64_t{kZuSysCheckGapMs} * 1000000;

  static int64_t monotonicNs() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t{now.tv_sec} * 1000000000 + now.tv_nsec;
  }

  void requestStop() {
    stopping_.store(true);
    const uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(stopFd_, &one, sizeof one);
  }

  std::vector<std::unique_ptr<ChangeSource>> sources_;
  std::vector<ChangeSource*> polled_;  // those with a descriptor
  const ChangeSource::Report callback_;
  std::mutex checkLock_;
  std::atomic<int64_t> lastCheck_{INT64_MIN / 2};
  int stopFd_ = -1;
  std::atomic<bool> stopping_{false};
  std::mutex stopLock_;
  std::thread thread_;
  std::atomic<std::thread::id> worker_{};
};

namespace {

// The watchers whose threads run. Their frameworks are usually kept until
// the process ends, but their threads must not outlive exit: they would
// run on while the libraries are finalised and while a leak check stops
// and scans every thread, in a process that is tearing itself down. So
// exit stops them, when it runs the static destructors (of this library's
// objects, this one is among the first built, so it goes late in them).
// Set once exit has stopped them: a watcher destroyed later (by another
// static object's destructor) has nothing left to take off the list.
constinit std::atomic<bool> exitStoppedWatchers{false};

class RunningWatchers {
public:
  ~RunningWatchers() {
    std::vector<std::shared_ptr<ServiceWatcher::State>> running;
    {
      const std::lock_guard lock(lock_);
      running.swap(states_);
      exitStoppedWatchers.store(true);
    }
    for (const auto& state : running) state->stop();
  }

  void add(std::shared_ptr<ServiceWatcher::State> state) {
    const std::lock_guard lock(lock_);
    states_.push_back(std::move(state));
  }

  void remove(const ServiceWatcher::State* state) {
    const std::lock_guard lock(lock_);
    std::erase_if(states_, [state](const auto& entry) { return entry.get() == state; });
  }

private:
  std::mutex lock_;
  std::vector<std::shared_ptr<ServiceWatcher::State>> states_;
};

RunningWatchers& runningWatchers() {
  static RunningWatchers watchers;
  return watchers;
}

}  // namespace

ServiceWatcher::ServiceWatcher(std::vector<std::unique_ptr<ChangeSource>> sources,
                               ChangeSource::Report callback)
    : state_(std::make_shared<State>(std::move(sources), std::move(callback))) {
  // A framework made while exit runs gets no thread.
  if (exitStoppedWatchers.load() || !state_->open()) return;
  RunningWatchers& running = runningWatchers();
  running.add(state_);
  try {
    state_->start(state_);
  } catch (...) {
    running.remove(state_.get());
    throw;
  }
  started_ = true;
}

void ServiceWatcher::check() { state_->check(); }

ServiceWatcher::~ServiceWatcher() {
  if (!started_) return;
  if (!exitStoppedWatchers.load()) runningWatchers().remove(state_.get());
  // The thread holds the state itself, so it may finish after a detach.
  state_->stop();
}

}  // namespace zusys
