// SPDX-License-Identifier: MIT
#pragma once
// Running part of a test in a process of its own (forked from one that has
// not called the library yet), with its report sent back on a pipe.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace reliability {

// What a child process reports: whether the failure was injected, how many
// calls were counted, and what was wrong.
struct ChildReport {
  bool fired = false;
  uint64_t calls = 0;
  std::string findings;
};

// Runs `child` in a process of its own; what it returns is its report, and
// a crash or a leak report (a non-zero exit) is a finding.
template <typename Child>
ChildReport inChild(Child&& child) {
  int channel[2];
  if (::pipe(channel) != 0) std::abort();
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(channel[0]);
    const std::string report = child();
    const char* at = report.data();
    for (size_t left = report.size(); left > 0;) {
      const ssize_t written = ::write(channel[1], at, left);
      if (written <= 0) break;
      at += written;
      left -= static_cast<size_t>(written);
    }
    ::close(channel[1]);
    std::exit(0);  // exit handlers run, and with them the leak check
  }
  ::close(channel[1]);
  std::string report;
  char buffer[4096];
  for (ssize_t got; (got = ::read(channel[0], buffer, sizeof buffer)) > 0;) report.append(buffer, static_cast<size_t>(got));
  ::close(channel[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ChildReport out;
  const size_t newline = report.find('\n');
  if (newline != std::string::npos) {
    out.fired = report[0] == '1';
    out.calls = std::strtoull(report.c_str() + 2, nullptr, 10);
    out.findings = report.substr(newline + 1);
  } else {
    out.findings = report;
  }
  if (WIFSIGNALED(status)) out.findings += "crashed with signal " + std::to_string(WTERMSIG(status)) + "\n";
  if (WIFEXITED(status) && WEXITSTATUS(status) != 0) {
    out.findings += "ended with " + std::to_string(WEXITSTATUS(status)) + " (a leak report?)\n";
  }
  return out;
}

}  // namespace reliability
