// SPDX-License-Identifier: MIT
#pragma once
// The lister in a process of its own under this program's test bed: it
// inherits the preload library and the bed; under the sanitizers it needs
// what MockHardwareRuntime.cpp gives this program.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/MockHardwareSanitizers.h"

extern char** environ;

namespace zutest {

// name=value with extra appended to the value the variable has now.
inline std::string appendedVariable(const char* name, const std::string& extra) {
  const char* now = std::getenv(name);
  return std::string(name) + "=" + (now != nullptr && *now != 0 ? std::string(now) + ":" : "") + extra;
}

// This program's environment with the sanitizers' options for the test
// bed; their suppression files go to scratch.
inline std::vector<std::string> listerEnvironment(const std::filesystem::path& scratch) {
  const std::filesystem::path leaks = scratch / "leak-suppressions.txt";
  const std::filesystem::path races = scratch / "race-suppressions.txt";
  std::ofstream(leaks) << kMockHardwareLeaks;
  std::ofstream(races) << kMockHardwareRaces;
  std::vector<std::string> environment;
  const auto replaced = [](const std::string& entry) {
    return entry.rfind("ASAN_OPTIONS=", 0) == 0 || entry.rfind("LSAN_OPTIONS=", 0) == 0 ||
           entry.rfind("TSAN_OPTIONS=", 0) == 0;
  };
  for (char** variable = environ; *variable != nullptr; ++variable)
    if (!replaced(*variable)) environment.emplace_back(*variable);
  environment.push_back(appendedVariable("ASAN_OPTIONS", kMockHardwareAsanOptions));
  environment.push_back(appendedVariable("LSAN_OPTIONS", "suppressions=" + leaks.string()));
  environment.push_back(appendedVariable("TSAN_OPTIONS", "suppressions=" + races.string()));
  return environment;
}

struct ListerRun {
  int status = -1;  // the exit status, -1 when it did not exit
  std::string output;
};

// Runs the lister to its end and returns what it wrote on standard output.
inline ListerRun runListerInBed(const std::vector<std::string>& arguments, const std::filesystem::path& scratch) {
  const std::string lister = std::string(ZU_BUILD_BIN_DIR) + "/zuvarnok";
  std::vector<std::string> all{lister};
  all.insert(all.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> environment = listerEnvironment(scratch);
  std::vector<char*> envp;
  for (auto& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);
  ListerRun run;
  int output[2];
  if (::pipe2(output, O_CLOEXEC) != 0) return run;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
  pid_t child = 0;
  const int spawned = ::posix_spawn(&child, lister.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(output[1]);
  char buffer[4096];
  for (ssize_t got; spawned == 0 && (got = ::read(output[0], buffer, sizeof buffer)) > 0;) run.output.append(buffer, got);
  ::close(output[0]);
  int status = 0;
  if (spawned == 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status)) run.status = WEXITSTATUS(status);
  return run;
}

}  // namespace zutest
