// SPDX-License-Identifier: MIT
#include "ServiceWatcher.h"

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

#include "Trace.h"
#include "platform/ForkGate.h"

namespace zusys {

class ServiceWatcher::State {
public:
  State(std::vector<std::unique_ptr<ChangeSource>> sources, ChangeSource::Report callback)
      : callback_(std::move(callback)) {
    for (auto& source : sources)
      if (source != nullptr && source->descriptor() >= 0) sources_.push_back(std::move(source));
  }

  ~State() {
    if (stopFd_ >= 0) ::close(stopFd_);
  }

  bool open() {
    if (sources_.empty()) return false;
    stopFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    // Without the watcher every session would stay current whatever
    // changes: no framework is better than one that cannot notice.
    if (stopFd_ < 0) throw std::system_error(errno, std::generic_category(), "eventfd for the watcher thread");
    return true;
  }

  void requestStop() {
    stopping_.store(true);
    const uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(stopFd_, &one, sizeof one);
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

  void watch() {
    std::vector<pollfd> fds;
    for (const auto& source : sources_) fds.push_back({source->descriptor(), POLLIN, 0});
    fds.push_back({stopFd_, POLLIN, 0});
    const ChangeSource::Report report = [this](uint32_t change) {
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
      for (size_t i = 0; i < sources_.size() && !stopping_.load(); ++i) {
        if (fds[i].revents == 0) continue;
        // A fork waits until this thread is between two drains: a child
        // must not inherit libudev's lock or a handler's lock taken here.
        const zufork::Pass pass;
        sources_[i]->drain(report);
      }
    }
  }

private:
  std::vector<std::unique_ptr<ChangeSource>> sources_;
  const ChangeSource::Report callback_;
  int stopFd_ = -1;
  std::atomic<bool> stopping_{false};
};

ServiceWatcher::ServiceWatcher(std::vector<std::unique_ptr<ChangeSource>> sources,
                               ChangeSource::Report callback)
    : state_(std::make_shared<State>(std::move(sources), std::move(callback))) {
  if (!state_->open()) return;
  thread_ = std::thread([state = state_] { state->run(); });
  pthread_setname_np(thread_.native_handle(), "zusysapi-watch");
}

ServiceWatcher::~ServiceWatcher() {
  if (!thread_.joinable()) return;
  state_->requestStop();
  // The thread holds the state itself, so it may finish after a detach.
  if (thread_.get_id() == std::this_thread::get_id())
    thread_.detach();
  else
    thread_.join();
}

}  // namespace zusys
