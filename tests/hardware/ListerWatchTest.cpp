// SPDX-License-Identifier: MIT
// `zuvarnok current --watch` over mocked hardware: the lister runs in a
// process of its own under the same test bed and reports a device plugged
// in after it took its view.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "hardware/HardwareRoot.h"
#include "support/MockHardware.h"
#include "support/MockHardwareSanitizers.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using zutest::MockPci;

// name=value with extra appended to the value the variable has now.
std::string appended(const char* name, const std::string& extra) {
  const char* now = std::getenv(name);
  return std::string(name) + "=" + (now != nullptr && *now != 0 ? std::string(now) + ":" : "") + extra;
}

class ListerWatch : public ::testing::Test {
 protected:
  void SetUp() override {
    ZU_REQUIRE_UMOCKDEV();
    hardware.add(MockPci{"pci0000:00/0000:00:1c.0/0000:04:00.0", 0x1C2D, 0x7357, 0x1C2D, 0x1A2B});
  }

  // The lister inherits the preload library and the test bed; under the
  // sanitizers it needs what MockHardwareRuntime.cpp gives this program.
  std::vector<std::string> listerEnvironment() const {
    const fs::path leaks = root / "leak-suppressions.txt";
    const fs::path races = root / "race-suppressions.txt";
    std::ofstream(leaks) << zutest::kMockHardwareLeaks;
    std::ofstream(races) << zutest::kMockHardwareRaces;
    std::vector<std::string> environment;
    const auto replaced = [](const std::string& entry) {
      return entry.rfind("ASAN_OPTIONS=", 0) == 0 || entry.rfind("LSAN_OPTIONS=", 0) == 0 ||
             entry.rfind("TSAN_OPTIONS=", 0) == 0;
    };
    for (char** variable = environ; *variable != nullptr; ++variable)
      if (!replaced(*variable)) environment.emplace_back(*variable);
    environment.push_back(appended("ASAN_OPTIONS", zutest::kMockHardwareAsanOptions));
    environment.push_back(appended("LSAN_OPTIONS", "suppressions=" + leaks.string()));
    environment.push_back(appended("TSAN_OPTIONS", "suppressions=" + races.string()));
    return environment;
  }

  // The device cache is written while the lister fills its first list,
  // after it took its view: a change from then on is one it must report.
  bool listerTookItsView() const {
    std::error_code error;
    for (const auto& entry : fs::recursive_directory_iterator(root / "Shared Memory", error))
      if (entry.is_regular_file(error)) return true;
    return false;
  }

  zutest::HardwareRoot root;
  zutest::MockHardware hardware;
};

TEST_F(ListerWatch, APluggedInDeviceIsReportedAsAChange) {
  const std::string lister = std::string(ZU_BUILD_BIN_DIR) + "/zuvarnok";
  const std::vector<std::string> arguments = {lister, "current", "--watch", "--count", "1",
                                              "--interval", "0.05", "--timeout", "100", "dmm"};
  std::vector<char*> argv;
  for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<std::string> environment = listerEnvironment();
  std::vector<char*> envp;
  for (auto& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);

  int output[2];
  ASSERT_EQ(::pipe2(output, O_CLOEXEC), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
  pid_t child = 0;
  ASSERT_EQ(::posix_spawn(&child, lister.c_str(), &actions, nullptr, argv.data(), envp.data()), 0);
  posix_spawn_file_actions_destroy(&actions);
  ::close(output[1]);

  while (!listerTookItsView()) {
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, WNOHANG), 0) << "the lister ended before it listed anything";
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  hardware.add(MockPci{"pci0000:00/0000:00:1c.0/0000:05:00.0", 0x1C2D, 0x7357, 0x1C2D, 0x1A2B});

  std::string printed;
  char buffer[512];
  for (ssize_t got; (got = ::read(output[0], buffer, sizeof buffer)) > 0;) printed.append(buffer, got);
  ::close(output[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1) << "1: the configuration changed";
  EXPECT_NE(printed.find(" changed dmm: 2 devices\n"), std::string::npos) << printed;
}

}  // namespace
