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

// Runs body in a forked child; its result is the child's exit code. A
// child still running after `seconds` is ended by SIGALRM, so a hang is a
// failure, not a stuck test.
inline ChildEnd runInChild(const std::function<int(std::string& report)>& body, unsigned seconds = 60) {
  int ends[2];
  ChildEnd end;
  if (::pipe(ends) != 0) return end;
  const pid_t child = ::fork();
  if (child == 0) {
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
  char buffer[4096];
  ssize_t got;
  while ((got = ::read(ends[0], buffer, sizeof buffer)) > 0) end.report.append(buffer, static_cast<size_t>(got));
  ::close(ends[0]);
  int status = 0;
  if (child > 0 && ::waitpid(child, &status, 0) == child) {
    end.exited = WIFEXITED(status);
    end.code = end.exited ? WEXITSTATUS(status) : -1;
    end.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  }
  return end;
}

}  // namespace zutest
