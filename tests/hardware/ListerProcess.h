// SPDX-License-Identifier: MIT
#pragma once
// The lister under this program's test bed (as runListerInBed runs it),
// left running, for a test that reads its lines as they come: a watch.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "hardware/ListerInBed.h"

namespace zutest {

class ListerProcess {
 public:
  // Starts the lister with its standard output on a pipe; scratch is a
  // directory for the sanitizers' suppression files.
  ListerProcess(const std::vector<std::string>& options, const std::filesystem::path& scratch) {
    const std::string lister = std::string(ZU_BUILD_BIN_DIR) + "/zuvarnok";
    std::vector<std::string> arguments = {lister};
    arguments.insert(arguments.end(), options.begin(), options.end());
    std::vector<char*> argv;
    for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> environment = listerEnvironment(scratch);
    std::vector<char*> envp;
    for (auto& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);

    int output[2];
    if (::pipe2(output, O_CLOEXEC) != 0) {
      ADD_FAILURE() << "no pipe";
      return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    if (::posix_spawn(&child_, lister.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) {
      ADD_FAILURE() << "cannot start " << lister;
      child_ = 0;
    }
    posix_spawn_file_actions_destroy(&actions);
    ::close(output[1]);
    output_ = output[0];
  }
  ~ListerProcess() {
    if (child_ > 0) {
      ::kill(child_, SIGKILL);
      ::waitpid(child_, nullptr, 0);
    }
    if (output_ >= 0) ::close(output_);
  }
  ListerProcess(const ListerProcess&) = delete;
  ListerProcess& operator=(const ListerProcess&) = delete;

  bool running() {
    int status = 0;
    return child_ > 0 && ::waitpid(child_, &status, WNOHANG) == 0;
  }

  // The next line the lister prints, within a minute ("" at its end).
  std::string nextLine() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    size_t end;
    while ((end = pending_.find('\n')) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
      pollfd ready{output_, POLLIN, 0};
      if (::poll(&ready, 1, 100) <= 0) continue;
      char buffer[4096];
      const ssize_t got = ::read(output_, buffer, sizeof buffer);
      if (got <= 0) break;
      pending_.append(buffer, static_cast<size_t>(got));
    }
    if (end == std::string::npos) return "";
    std::string line = pending_.substr(0, end + 1);
    pending_.erase(0, end + 1);
    return line;
  }

  // The rest of the output and the exit status (-1 for a signal).
  std::pair<std::string, int> finish() {
    std::string printed = std::move(pending_);
    char buffer[4096];
    for (ssize_t got; (got = ::read(output_, buffer, sizeof buffer)) > 0;) printed.append(buffer, got);
    ::close(output_);
    output_ = -1;
    int status = 0;
    EXPECT_EQ(::waitpid(child_, &status, 0), child_);
    child_ = 0;
    EXPECT_TRUE(WIFEXITED(status));
    return {printed, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
  }

 private:
  pid_t child_ = 0;
  int output_ = -1;
  std::string pending_;
};

}  // namespace zutest
