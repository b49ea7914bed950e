// SPDX-License-Identifier: MIT
#pragma once
// Running a piece of a test in a process of its own: process-wide state
// (the device cache, the framework, the session table) starts clean, and
// whatever the piece does to the process (a signal, a hang, a change of
// user) stays there.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>

namespace zutest {

struct ChildEnd {
  bool exited = false;
  int code = -1;       // the exit code, when it exited
  int signal = 0;      // the signal that ended it, if one did
  std::string report;  // what the child wrote into its report

  bool succeeded() const { return exited && code == 0; }
  std::string describe() const {
    std::string text = exited ? "exit code " + std::to_string(code)
                              : "ended by signal " + std::to_string(signal) + " (" + strsignal(signal) + ")";
    return report.empty() ? text : text + ": " + report;
  }
};

// A forked child running body, whose result is its exit code. A child still
// running after `seconds` is ended by SIGALRM, so a hang is a failure, not a
// stuck test.
class RunningChild {
 public:
  explicit RunningChild(const std::function<int(std::string& report)>& body, unsigned seconds = 60) {
    int ends[2];
    if (::pipe(ends) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ends[0]);
      ::alarm(seconds);
      std::string report;
      int code = 99;
      try {
        code = body(report);
      } catch (const std::exception& e) {
        report += std::string(" exception: ") + e.what();
      }
      for (size_t done = 0; done < report.size();) {
        const ssize_t put = ::write(ends[1], report.data() + done, report.size() - done);
        if (put <= 0) break;
        done += static_cast<size_t>(put);
      }
      ::_exit(code);
    }
    ::close(ends[1]);
    report_ = ends[0];
  }
  RunningChild(const RunningChild&) = delete;
  RunningChild& operator=(const RunningChild&) = delete;
  ~RunningChild() {
    if (pid_ > 0) wait();
  }

  pid_t pid() const { return pid_; }

  // Whether the child has ended, without waiting.
  bool done() {
    if (pid_ <= 0) return true;
    if (!ended_ && ::waitpid(pid_, &status_, WNOHANG) == pid_) ended_ = true;
    return ended_;
  }

  // Waits for the child's end.
  ChildEnd wait() {
    ChildEnd end;
    char buffer[4096];
    ssize_t got;
    while (report_ >= 0 && (got = ::read(report_, buffer, sizeof buffer)) > 0) {
      end.report.append(buffer, static_cast<size_t>(got));
    }
    if (report_ >= 0) ::close(report_);
    report_ = -1;
    if (pid_ > 0 && !ended_ && ::waitpid(pid_, &status_, 0) == pid_) ended_ = true;
    if (ended_) {
      end.exited = WIFEXITED(status_);
      end.code = end.exited ? WEXITSTATUS(status_) : -1;
      end.signal = WIFSIGNALED(status_) ? WTERMSIG(status_) : 0;
    }
    pid_ = -1;
    return end;
  }

 private:
  pid_t pid_ = -1;
  int report_ = -1;
  bool ended_ = false;
  int status_ = 0;
};

inline ChildEnd runInChild(const std::function<int(std::string& report)>& body, unsigned seconds = 60) {
  return RunningChild(body, seconds).wait();
}

}  // namespace zutest
