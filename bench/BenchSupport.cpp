// SPDX-License-Identifier: MIT
#include "BenchSupport.h"

#include <dirent.h>
#include <fcntl.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <thread>

// Builds registration and device-description text, writes it under a BenchRoot, and runs programs
// or takes measurements against it. The writers combine the text builders, so the product numbers
// in device descriptions match the registered ones. BenchRoot::use() changes this process's
// environment, and both spawning helpers hand environ to the child, so a root must be selected
// before the program that reads it is started. The spawning helpers report failure through their
// return value, a negative time or an empty string.
extern char** environ;

namespace zubench {

namespace {

// Pads to at least four digits, so 0x2A gives 002A; a value above 0xFFFF simply prints longer.
std::string hex4(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%04X", value);
  return text;
}

}  // namespace

// The last argument makes setenv replace an earlier value, which lets callers switch between live
// roots.
void BenchRoot::use() const { ::setenv("ZU_RT_ROOT", path().c_str(), 1); }

std::string registrationBlock(const std::string& driver, uint32_t firstProduct, int products) {
  std::string text = "(driverRegistration ((version 1) (namesToMatch (" + driver + ")) (specificDriver " +
                     driver + ") (iviClass IviDmm) (driverName " + driver + ")\n  (products ((SamplexDevices (\n";
  for (int i = 0; i < products; ++i) {
    // Numbers are consecutive: from 0x1000, the eleventh product is 0x100A.
    const std::string number = hex4(firstProduct + static_cast<uint32_t>(i));
    text += "    0x" + number + " Model-" + number + "\n";
  }
  return text + "))))))\n";
}

std::string registrationText(size_t bytes) {
  // Product numbers step through the 16-bit range by a prime, so they are
  // all different until the range is used up, then repeat.
  constexpr uint32_t kFirst = 0x1000;
  // 0x1000 plus a remainder below 0xF000 stays within 0x1000 to 0xFFFF. At 120 products per
  // driver, the 61440 numbers last for 512 drivers.
  constexpr uint32_t kRange = 0xF000;
  constexpr int kProductsPerSection = 60;
  std::string text;
  text.reserve(bytes + 8192);
  uint64_t product = 0;
  // Size is tested only between drivers, so the text ends with a whole block and may exceed the
  // request; zero bytes gives an empty string.
  for (int driver = 0; text.size() < bytes; ++driver) {
    const std::string name = "drv" + std::to_string(driver);
    text += "// Registration of driver " + name + ": Samplex and system API products.\n"
            "(driverRegistration (\n  (version 1)\n  (namesToMatch (" + name + " " + name +
            "-IVI))\n  (specificDriver " + name + ")\n  (iviClass IviDmm)\n  (driverName " + name +
            ")\n  (products (\n";
    for (const char* section : {"SamplexDevices", "SystemAPIDevices"}) {
      text += std::string("    (") + section + " (";
      // The second letter tells the sections apart: only SystemAPIDevices has a y there. Its
      // expert name cycles through seven values.
      if (section[1] == 'y') text += "experts (expert" + std::to_string(driver % 7) + ")";
      text += "\n";
      for (int i = 0; i < kProductsPerSection; ++i, ++product) {
        // Product 0 gives 0x1000, product 1 gives 0x2EEF, and product 8 wraps round to 0x1778.
        const std::string number = hex4(kFirst + static_cast<uint32_t>((product * 7919) % kRange));
        text += "      0x" + number + " PXIe-" + number + "-Series  // a 16-bit product id and its model name\n";
      }
      text += "    ))\n";
    }
    text += "))))\n";
  }
  return text;
}

// Counts hexadecimal prefixes that follow a space, as both text builders write them; it does not
// parse the blocks.
size_t productCount(const std::string& text) {
  size_t count = 0;
  for (size_t at = text.find(" 0x"); at != std::string::npos; at = text.find(" 0x", at + 3)) ++count;
  return count;
}

// The serial number is hexadecimal, so std::dec must come before the slot. Slots run from 1 to 18:
// index 17 gives 18 and index 18 gives 1 again.
std::string deviceDescription(uint32_t product, int index) {
  std::ostringstream text;
  text << "expert = samplex\nis_device = 1\npresent = 1\nproduct_id = 0x" << hex4(product) << "\nname = Dev"
       << index << "\nmodel = Model-" << hex4(product) << "\nserial_number = " << std::hex << (0x10000 + index)
       << std::dec << "\nbus_type = 8\nslot = " << (index % 18 + 1) << "\n";
  return text.str();
}

// Each file takes the next run of numbers, so drivers share none: with 10 products per file,
// bench1 starts at 0x100A.
void writeRegistrationFiles(const BenchRoot& root, int count, int productsPerFile) {
  for (int i = 0; i < count; ++i) {
    const std::string driver = "bench" + std::to_string(i);
    root.write("system/shared/zuVarnok/" + driver + ".mir",
               registrationBlock(driver, 0x1000 + static_cast<uint32_t>(i * productsPerFile), productsPerFile));
  }
}

void writeInstalledDevices(const BenchRoot& root, int devices, int products) {
  root.write("system/shared/zuVarnok/benchDmm.mir", registrationBlock("benchDmm", 0x1000, products));
  root.write("system/shared/zuVarnok/version/benchDmm.txt", "1.0.0\n");
  for (int i = 0; i < devices; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "dev%05d.ini", i);
    // With 10 products, device 13 gets 0x1003. The remainder requires products to be nonzero
    // whenever there are devices.
    root.write(std::string("system/zusysapi/devices/") + name, deviceDescription(0x1000 + static_cast<uint32_t>(i % products), i));
  }
}

void letFilesSettle() { std::this_thread::sleep_for(std::chrono::milliseconds(2100)); }

// Returns the bytes read. Names starting with a dot and files that cannot be opened are skipped,
// and an unreadable directory gives 0.
size_t listAndReadEvery(const std::filesystem::path& directory) {
  size_t total = 0;
  DIR* dir = ::opendir(directory.c_str());
  if (dir == nullptr) return 0;
  char buffer[4096];
  while (const dirent* entry = ::readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    const std::string path = directory.string() + "/" + entry->d_name;
    FILE* file = std::fopen(path.c_str(), "r");
    if (file == nullptr) continue;
    while (const size_t n = std::fread(buffer, 1, sizeof buffer, file)) total += n;
    std::fclose(file);
  }
  ::closedir(dir);
  return total;
}

double runProgramSeconds(const std::vector<std::string>& arguments, long* maxResidentKib) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  // posix_spawn does not search PATH, so the first argument must be a path to the program.
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  rusage usage{};
  // wait4 reports the usage of this child alone, so an earlier, larger child cannot raise the
  // memory figure. A signal or nonzero exit counts as failure and leaves maxResidentKib unwritten.
  if (::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (maxResidentKib != nullptr) *maxResidentKib = usage.ru_maxrss;
  return seconds;
}

void measureProgram(benchmark::State& state, const std::vector<std::string>& command) {
  constexpr int kRuns = 5;
  for (auto _ : state) {
    double best = -1;
    for (int run = 0; run < kRuns; ++run) {
      const double seconds = runProgramSeconds(command);
      // One failure discards the times already taken, so a partly failing command never reports a
      // result.
      if (seconds < 0) {
        best = -1;
        break;
      }
      if (best < 0 || seconds < best) best = seconds;
    }
    if (best < 0) {
      state.SkipWithError((command[0] + " failed").c_str());
      break;
    }
    // Takes effect only for benchmarks registered with UseManualTime.
    state.SetIterationTime(best);
  }
}

std::string programOutput(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  int pipe[2];
  // Close-on-exec keeps the pipe's own descriptors out of the child; the copy made on descriptor 1
  // stays open.
  if (::pipe2(pipe, O_CLOEXEC) != 0) return "";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe[1]);
  std::string output;
  char buffer[4096];
  // Reads until end of file, which can come only once the parent has closed its write end too.
  // Draining before waitpid matters: a child filling the pipe would otherwise block while the
  // parent waited for it.
  for (ssize_t n; spawned == 0 && (n = ::read(pipe[0], buffer, sizeof buffer)) != 0;) {
    if (n > 0) output.append(buffer, static_cast<size_t>(n));
    else if (errno != EINTR) break;
  }
  ::close(pipe[0]);
  if (spawned != 0) return "";
  int status = 0;
  // Output of a failed program is dropped, and a successful program that prints nothing looks the
  // same to the caller.
  if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return "";
  return output;
}

// Directories are tried in PATH order and the first executable match wins.
std::string findOnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::istringstream directories(path != nullptr ? path : "/usr/bin:/bin");
  for (std::string directory; std::getline(directories, directory, ':');) {
    const std::string candidate = directory + "/" + program;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "";
}

// Large blocks that malloc maps separately are counted in another field, not in this one.
size_t heapInUse() { return mallinfo2().uordblks; }

void withMin(benchmark::internal::Benchmark* benchmark) {
  benchmark->ComputeStatistics("min", [](const std::vector<double>& values) {
    return *std::min_element(values.begin(), values.end());
  });
}

int mainWithDevices(int argc, char** argv, int& devices) {
  // Google Benchmark takes out its own options first; --devices must then be removed before the
  // check for unrecognized arguments.
  benchmark::Initialize(&argc, argv);
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--devices=", 10) == 0) {
      devices = std::atoi(argv[i] + 10);
      // The last argument fills the gap, and stepping i back makes the loop examine it too.
      argv[i--] = argv[--argc];
    }
  }
  // Text that is not a number becomes 0 through atoi and is refused here; without the option, the
  // caller's default stands.
  if (benchmark::ReportUnrecognizedArguments(argc, argv) || devices <= 0) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

std::filesystem::path buildDirectory() { return ZU_BUILD_DIR; }

}  // namespace zubench
