// SPDX-License-Identifier: MIT
// Several processes at once on one installation, their drivers listing
// overlapping sets of devices, some of them killed with SIGKILL mid-way
// (inside the device cache's lock, as likely as not) and replaced: every
// device gets the same number in every process, and no two devices share a
// number. Numbers last as long as some process keeps the numbering open, so
// one more process keeps a session open from before the first worker
// starts to after the last one ends.
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "ReliabilityRoots.h"
#include "zuVarnok.h"

namespace {

using namespace reliability;

constexpr int kAtOnce = 5;          // processes running together
constexpr int kKills = 24;          // processes killed mid-way (and replaced)
constexpr int kLinesPerProcess = 1500;  // a process not killed stops after them

// Six system devices (three numbered by GUID, three by PXI location) and
// three traditional DAQ devices; four drivers, each listing some of them.
void writeInstallation(const Root& root) {
  std::string registration;
  const char* const drivers[][2] = {{"drvA", "0x101 M1 0x102 M2 0x103 M3"},
                                    {"drvB", "0x103 M3 0x104 M4 0x105 M5"},
                                    {"drvC", "0x105 M5 0x106 M6 0x101 M1"},
                                    {"drvD", "0x102 M2 0x104 M4 0x106 M6"}};
  const char* const daq[] = {"0x24C K1", "0x24C K1 0x17F K2", "0x17F K2 0x24D K3", "0x24D K3 0x24C K1"};
  for (int i = 0; i < 4; ++i) {
    root.write(std::string("system/shared/zuVarnok/") + drivers[i][0] + ".mir",
               std::string("(driverRegistration ((version 1) (namesToMatch (") + drivers[i][0] + ")) (products ("
                   "(TraditionalDAQDevices (" + daq[i] + "))"
                   "(SystemAPIDevices (" + drivers[i][1] + "))))))\n");
  }
  for (int i = 1; i <= 6; ++i) {
    std::string text = "expert = exampleExpert\nis_device = 1\npresent = 1\nproduct_id = 0x10" + std::to_string(i) +
                       "\nname = D" + std::to_string(i) + "\nmodel = M" + std::to_string(i) +
                       "\nserial_number = " + std::to_string(i) + "\nbus_type = 1\nchassis = PXI1\nslot = " +
                       std::to_string(i + 1) + "\nbus_number = " + std::to_string(10 + i) +
                       "\nsocket_number = " + std::to_string(i) + "\nfunction_number = 0\n";
    if (i % 2 == 0) text += "guid = {6F1C2A10-3B4D-4E5F-8A9B-0C1D2E3F4A5" + std::to_string(i) + "}\n";
    root.write("system/zusysapi/devices/d" + std::to_string(i) + ".ini", text);
  }
  root.write("system/zuicfq32/devices.ini",
             "[device]\ndevice_number = 1\nproduct_type = 588\nmodel = K1\nselected = 1\nnumber_key = 0x1001\n"
             "[device]\ndevice_number = 2\nproduct_type = 383\nmodel = K2\nselected = 1\nnumber_key = 0x1002\n"
             "[device]\ndevice_number = 3\nproduct_type = 589\nmodel = K3\nselected = 1\nnumber_key = 0x1003\n");
}

std::string text(ViSession handle, ViInt32 index, ViInt32 attribute) {
  char buffer[128] = {};
  zuVarnok_GetInstalledDeviceAttributeViString(handle, index, attribute, sizeof buffer, buffer);
  return buffer;
}

ViInt32 number(ViSession handle, ViInt32 index, ViInt32 attribute) {
  ViInt32 value = 0;
  zuVarnok_GetInstalledDeviceAttributeViInt32(handle, index, attribute, &value);
  return value;
}

// What identifies a device to the cache: its GUID, its DAQ key (shown by
// its name), or its PXI location.
std::string identityOf(ViSession handle, ViInt32 index) {
  const std::string guid = text(handle, index, ZUVARNOK_ATTR_DEVICE_GUID);
  if (!guid.empty() && guid != "{00000000-0000-0000-0000-000000000000}") return "guid " + guid;
  const std::string name = text(handle, index, ZUVARNOK_ATTR_DEVICE_NAME);
  if (name.rfind("DAQ::", 0) == 0) return "daq " + name;
  return "location " + std::to_string(number(handle, index, ZUVARNOK_ATTR_BUS)) + "/" +
         std::to_string(number(handle, index, ZUVARNOK_ATTR_SOCKET)) + "/" +
         std::to_string(number(handle, index, ZUVARNOK_ATTR_FUNCTION));
}

void writeLine(int fd, const std::string& line) {
  // One write of less than PIPE_BUF bytes: lines never mix.
  [[maybe_unused]] const ssize_t written = ::write(fd, line.data(), line.size());
}

bool told(int stop) {
  pollfd polled{stop, POLLIN, 0};
  return ::poll(&polled, 1, 0) != 0;
}

// Ends a child through exit, so its exit-time leak check runs, with the
// service's watcher thread stopped by exit first.
[[noreturn]] void endChild() { std::exit(0); }

// A worker: waits for the start, then opens its driver's sessions and
// reports each device's identity and number, a line each, until it is
// told to stop (its stop pipe closed) or killed.
[[noreturn]] void worker(const char* driver, int start, int stop, int report) {
  char go;
  if (start >= 0) [[maybe_unused]] const ssize_t ignored = ::read(start, &go, 1);
  for (int i = 0; i < 100000 && !told(stop); ++i) {
    ViSession handle = 0;
    ViInt32 count = 0;
    const ViStatus status = zuVarnok_OpenInstalledDevicesSession(driver, &handle, &count);
    if (status != 0) {
      writeLine(report, "failure " + std::to_string(status) + "\n");
      continue;
    }
    for (ViInt32 index = 0; index < count; ++index) {
      writeLine(report, identityOf(handle, index) + " = " +
                            std::to_string(number(handle, index, ZUVARNOK_ATTR_DEVICE_NUMBER)) + "\n");
    }
    zuVarnok_CloseInstalledDevicesSession(handle);
  }
  endChild();
}

// Keeps a session open until `finish` is closed.
[[noreturn]] void holder(int ready, int finish) {
  ViSession handle = 0;
  ViInt32 count = 0;
  const ViStatus status = zuVarnok_OpenInstalledDevicesSession("drvD", &handle, &count);
  writeLine(ready, status == 0 ? "held\n" : "failure " + std::to_string(status) + "\n");
  char byte;
  while (::read(finish, &byte, 1) > 0) {
  }
  zuVarnok_CloseInstalledDevicesSession(handle);
  endChild();
}

struct Process {
  pid_t pid = 0;
  int report = -1;
  int stop = -1;  // closed to stop it
  std::string pending;  // a line not yet ended
  int lines = 0;
  int killAfter = -1;  // lines after which it is killed, -1 never
};

TEST(ProcessStress, IdenticalDevicesGetIdenticalNumbersInEveryProcess) {
  Root root;
  writeInstallation(root);
  int ready[2];
  int finish[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(finish), 0);
  std::fflush(nullptr);
  const pid_t holding = ::fork();
  if (holding == 0) {
    ::close(ready[0]);
    ::close(finish[1]);
    holder(ready[1], finish[0]);
  }
  ::close(ready[1]);
  ::close(finish[0]);
  char held[16] = {};
  ASSERT_GT(::read(ready[0], held, sizeof held - 1), 0);
  ASSERT_STREQ(held, "held\n");
  ::close(ready[0]);
  int start[2];
  ASSERT_EQ(::pipe(start), 0);
  const char* const drivers[] = {"drvA", "drvB", "drvC", "drvD"};
  std::mt19937 random(424242);
  std::vector<Process> running;
  int spawned = 0;
  int killsPlanned = 0;
  int killed = 0;
  const auto spawn = [&] {
    int report[2];
    int stop[2];
    ASSERT_EQ(::pipe(report), 0);
    ASSERT_EQ(::pipe(stop), 0);
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(report[0]);
      ::close(stop[1]);
      if (start[1] >= 0) ::close(start[1]);
      ::close(finish[1]);
      for (const Process& other : running) {
        if (other.stop >= 0) ::close(other.stop);
      }
      worker(drivers[spawned % 4], start[0], stop[0], report[1]);
    }
    ::close(report[1]);
    ::close(stop[0]);
    Process process{pid, report[0], stop[1], {}, 0, -1};
    if (killsPlanned < kKills) {
      process.killAfter = 1 + static_cast<int>(random() % kLinesPerProcess);
      ++killsPlanned;
    }
    running.push_back(process);
    ++spawned;
  };
  for (int i = 0; i < kAtOnce; ++i) spawn();
  // All of the first ones start together; the later ones find the pipe
  // closed and start at once.
  ::close(start[0]);
  ::close(start[1]);
  start[0] = start[1] = -1;

  std::map<std::string, std::set<int>> numbersOf;  // identity -> numbers seen
  std::vector<std::string> failures;
  const auto takeLine = [&](const std::string& line) {
    if (line.rfind("failure ", 0) == 0 || (line.rfind("guid ", 0) != 0 && line.rfind("daq ", 0) != 0 &&
                                           line.rfind("location ", 0) != 0)) {
      failures.push_back(line);
      return;
    }
    const size_t equals = line.rfind(" = ");
    if (equals != std::string::npos) numbersOf[line.substr(0, equals)].insert(std::atoi(line.c_str() + equals + 3));
  };
  while (!running.empty()) {
    std::vector<pollfd> polled;
    for (const Process& process : running) polled.push_back({process.report, POLLIN, 0});
    ASSERT_GE(::poll(polled.data(), polled.size(), 60000), 1) << "no process reports anything";
    for (size_t i = running.size(); i-- > 0;) {
      if (polled[i].revents == 0) continue;
      Process& process = running[i];
      char buffer[4096];
      const ssize_t got = ::read(process.report, buffer, sizeof buffer);
      if (got > 0) {
        process.pending.append(buffer, static_cast<size_t>(got));
        for (size_t end; (end = process.pending.find('\n')) != std::string::npos;) {
          takeLine(process.pending.substr(0, end));
          process.pending.erase(0, end + 1);
          ++process.lines;
        }
        if (process.killAfter >= 0 && process.lines >= process.killAfter) {
          ::kill(process.pid, SIGKILL);
          process.killAfter = -1;
          ++killed;
        } else if (process.killAfter < 0 && process.lines >= kLinesPerProcess && process.stop >= 0) {
          ::close(process.stop);
          process.stop = -1;
        }
        continue;
      }
      // Its end: killed, or done.
      int status = 0;
      ::waitpid(process.pid, &status, 0);
      const bool wasKilled = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
      if (!wasKilled) {
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a process ended with status " << status;
      }
      ::close(process.report);
      if (process.stop >= 0) ::close(process.stop);
      running.erase(running.begin() + static_cast<long>(i));
      if (wasKilled) spawn();  // a replacement, starting at once
    }
  }

  ::close(finish[1]);
  int holderStatus = 0;
  ::waitpid(holding, &holderStatus, 0);
  EXPECT_TRUE(WIFEXITED(holderStatus) && WEXITSTATUS(holderStatus) == 0);

  for (const std::string& failure : failures) ADD_FAILURE() << failure;
  std::map<int, std::string> ownerOf;
  for (const auto& [identity, numbers] : numbersOf) {
    EXPECT_EQ(numbers.size(), 1u) << identity << " got several numbers";
    for (const int n : numbers) {
      EXPECT_GT(n, 0) << identity;
      const auto [at, fresh] = ownerOf.emplace(n, identity);
      EXPECT_TRUE(fresh) << "number " << n << " is both " << at->second << " and " << identity;
    }
  }
  // Every device of the installation was seen.
  EXPECT_EQ(numbersOf.size(), 9u);
  std::printf("reliability figure: processes %d (at most %d at once, and one holding the numbering), %d killed with "
              "SIGKILL, %zu devices numbered\n",
              spawned, kAtOnce, killed, numbersOf.size());
}

}  // namespace
