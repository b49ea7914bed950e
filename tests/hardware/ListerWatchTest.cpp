// SPDX-License-Identifier: MIT
// `zuvarnok current --watch` and `zuvarnok installed --watch` over mocked
// hardware: the lister runs in a process of its own under the same test bed
// and reports what changed after it took its view.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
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

  // Starts the lister with its standard output on a pipe; returns when it
  // took its view.
  void startLister(const std::vector<std::string>& options) {
    const std::string lister = std::string(ZU_BUILD_BIN_DIR) + "/zuvarnok";
    std::vector<std::string> arguments = {lister};
    arguments.insert(arguments.end(), options.begin(), options.end());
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
    ASSERT_EQ(::posix_spawn(&child_, lister.c_str(), &actions, nullptr, argv.data(), envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(output[1]);
    output_ = output[0];
    while (!listerTookItsView()) {
      int status = 0;
      ASSERT_EQ(::waitpid(child_, &status, WNOHANG), 0) << "the lister ended before it listed anything";
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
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

  // The rest of the output and the exit status.
  std::pair<std::string, int> finish() {
    std::string printed = pending_;
    char buffer[512];
    for (ssize_t got; (got = ::read(output_, buffer, sizeof buffer)) > 0;) printed.append(buffer, got);
    ::close(output_);
    output_ = -1;
    int status = 0;
    EXPECT_EQ(::waitpid(child_, &status, 0), child_);
    child_ = 0;
    EXPECT_TRUE(WIFEXITED(status));
    return {printed, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
  }

  void TearDown() override {
    if (child_ > 0) {
      ::kill(child_, SIGKILL);
      ::waitpid(child_, nullptr, 0);
    }
    if (output_ >= 0) ::close(output_);
  }

  zutest::HardwareRoot root;
  zutest::MockHardware hardware;

 private:
  pid_t child_ = 0;
  int output_ = -1;
  std::string pending_;
};

// What Python's json makes of each line: one line per object, its fields
// named by the Python expression.
std::string parsedByPython(const std::string& lines, const std::string& expression) {
  const fs::path file = fs::temp_directory_path() / ("zu-watch-" + std::to_string(::getpid()) + ".jsonl");
  std::ofstream(file) << lines;
  const std::string command = "python3 -c 'import json, sys\nfor line in open(sys.argv[1]):\n o = json.loads(line)\n print(" +
                              expression + ")' " + file.string();
  std::string parsed;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[512];
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) parsed.append(buffer, got);
    EXPECT_EQ(::pclose(pipe), 0) << command;
  }
  fs::remove(file);
  return parsed;
}

TEST_F(ListerWatch, APluggedInDeviceIsReportedAsAChange) {
  startLister({"current", "--watch", "--count", "1", "--interval", "0.05", "--timeout", "100", "dmm"});
  hardware.add(MockPci{"pci0000:00/0000:00:1c.0/0000:05:00.0", 0x1C2D, 0x7357, 0x1C2D, 0x1A2B});
  const auto [printed, status] = finish();
  EXPECT_EQ(status, 1) << "1: the configuration changed";
  EXPECT_NE(printed.find(" changed dmm: 2 devices\n"), std::string::npos) << printed;
}

// A device plugged in, one unplugged and one renamed through aliases.ini,
// each reported once, in JSON lines that Python's json reads.
TEST_F(ListerWatch, InstalledWatchTellsWhatCameWentAndChanged) {
  startLister({"installed", "--watch", "-J", "--count", "3", "--interval", "50ms", "--timeout", "100", "dmm"});
  hardware.add(zutest::MockUsb{"pci0000:00/0000:00:14.0/usb1/1-2", 0x2C3D, 0x1B01, "01A1C0DE", "USB Box"});
  std::string lines = nextLine();
  ASSERT_NE(lines, "") << "no line for the device plugged in";
  hardware.unplug("/sys/devices/pci0000:00/0000:00:1c.0/0000:04:00.0");
  const std::string removed = nextLine();
  ASSERT_NE(removed, "") << "no line for the device unplugged";
  lines += removed;
  root.aliases("Bench-Box = usb 2c3d:1b01 01A1C0DE\n");
  const auto [rest, status] = finish();
  lines += rest;
  EXPECT_EQ(status, 1) << "1: changes were seen";

  EXPECT_EQ(parsedByPython(lines, "o[\"action\"], o[\"name\"], o[\"resource\"], o.get(\"changes\"), "
                                  "o[\"device\"][\"serial_number\"], o[\"device\"][\"product_id\"], o[\"driver\"]"),
            "added USB2c3d:1b01:01A1C0DE USB0::0x2C3D::0x1B01::01A1C0DE::RAW None 01A1C0DE 6913 dmm\n"
            "removed PCI0000:04:00.0 PXI4::0::INSTR None None 6699 dmm\n"
            "changed Bench-Box USB0::0x2C3D::0x1B01::01A1C0DE::RAW "
            "{'name': {'old': 'USB2c3d:1b01:01A1C0DE', 'new': 'Bench-Box'}} 01A1C0DE 6913 dmm\n")
      << lines;
  // Every line carries its time in RFC 3339.
  EXPECT_EQ(parsedByPython(lines, "__import__(\"datetime\").datetime.fromisoformat(o[\"time\"]).utcoffset() is not None"),
            "True\nTrue\nTrue\n");
}

}  // namespace
