// SPDX-License-Identifier: MIT
// Places below the root that are there but cannot be listed or read, as an
// ordinary user meets them: a directory of another owner with mode 0700, a
// file of mode 0600, a file where a directory should be, a symbolic-link
// loop, a process with few descriptors left. The open never answers with
// fewer devices: it fails with the step's code, and the description names
// the place and the system's reason, and so does the lister; doctor names
// the place as an error.
// The suite runs as root; each case runs in a forked child that gives up
// root.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <thread>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "reliability/ReliabilityRoots.h"
#include "support/ChildProcess.h"
#include "support/OtherUser.h"
#include "zuVarnok.h"

namespace {

namespace fs = std::filesystem;

constexpr zutest::OrdinaryUser kUser{60004, 60004};
constexpr ViInt32 kEveryDevice = 3;  // the DAQ, the Samplex and the system API device
constexpr ViStatus kOsFault = -52008;  // "A call to the operating system failed"

enum class Spoil { kPrivateDirectory, kPrivateFile, kFileInPlace, kLinkLoop };

// What the place is made into; the rest of the root stays readable.
void spoil(const fs::path& place, Spoil how) {
  switch (how) {
    case Spoil::kPrivateDirectory:
      fs::permissions(place, fs::perms::owner_all);
      break;
    case Spoil::kPrivateFile:
      fs::permissions(place, fs::perms::owner_read | fs::perms::owner_write);
      break;
    case Spoil::kFileInPlace:
      fs::remove_all(place);
      if (std::FILE* file = std::fopen(place.c_str(), "w")) std::fclose(file);
      break;
    case Spoil::kLinkLoop:
      fs::remove_all(place);
      fs::create_symlink(place.filename(), place);
      break;
  }
}

const char* describe(Spoil how) {
  switch (how) {
    case Spoil::kPrivateDirectory: return "a 0700 directory of another owner";
    case Spoil::kPrivateFile: return "a 0600 file of another owner";
    case Spoil::kFileInPlace: return "a file where a directory should be";
    case Spoil::kLinkLoop: return "a symbolic-link loop";
  }
  return "";
}

class EveryDeviceRoot : public zutest::TempRoot {
 public:
  EveryDeviceRoot() {
    reliability::writeEverySource(*this);
    // mkdtemp made it 0700; the user must reach everything but the case's place.
    for (const auto& entry : fs::recursive_directory_iterator(path())) {
      fs::permissions(entry.path(), entry.is_directory() ? fs::perms::owner_all | fs::perms::group_read |
                                                               fs::perms::group_exec | fs::perms::others_read |
                                                               fs::perms::others_exec
                                                         : fs::perms::owner_read | fs::perms::owner_write |
                                                               fs::perms::group_read | fs::perms::others_read);
    }
    fs::permissions(path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
    runtime_ = path() / "run-user";
    fs::create_directory(runtime_);
    if (::chown(runtime_.c_str(), kUser.uid, kUser.gid) != 0) throw std::runtime_error("chown");
    fs::permissions(runtime_, fs::perms::owner_all);
  }
  const fs::path& runtime() const { return runtime_; }

 private:
  fs::path runtime_;
};

struct Opened {
  ViStatus status = 0;
  ViInt32 count = 0;
  std::string text;  // the description of a failure
};

Opened openInstalled() {
  Opened opened;
  ViSession handle = 0;
  std::vector<char> text(8192, '\0');
  opened.status = zuVarnok_OpenInstalledDevicesSession_Wirebench("dmm", &handle, &opened.count,
                                                                 static_cast<ViInt32>(text.size()), text.data());
  opened.text = text.data();
  if (opened.status == 0) zuVarnok_CloseInstalledDevicesSession(handle);
  return opened;
}

std::string outputOf(const std::vector<std::string>& command) {
  int ends[2];
  if (::pipe(ends) != 0) return "pipe failed";
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(ends[1], STDOUT_FILENO);
    ::dup2(ends[1], STDERR_FILENO);
    ::close(ends[0]);
    std::vector<char*> argv;
    for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(ends[1]);
  std::string out;
  char buffer[4096];
  ssize_t got;
  while ((got = ::read(ends[0], buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<size_t>(got));
  ::close(ends[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return out;
}

class UnreadablePlaces : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string why = zutest::unreachableFor(
        kUser, {root.path(), ZU_BUILD_LIB_DIR, fs::path(ZU_BUILD_LIB_DIR) / "libzusysapi.so",
                fs::path(ZU_BUILD_LIB_DIR) / "libzuicfq32.so", fs::path(ZU_BUILD_BIN_DIR) / "zuvarnok"});
    if (!why.empty()) GTEST_SKIP() << why;
  }

  // As the user: the open, then doctor's report.
  zutest::ChildEnd asUser(const std::function<int(std::string&)>& body) {
    return zutest::runInChild([&](std::string& report) {
      if (!zutest::becomeUser(kUser, report)) return 1;
      ::setenv("XDG_RUNTIME_DIR", root.runtime().c_str(), 1);
      return body(report);
    });
  }

  EveryDeviceRoot root;
};

TEST_F(UnreadablePlaces, EachPlaceFailsTheOpenNamingItAndDoctorNamesIt) {
  const zutest::ChildEnd reference = asUser([](std::string& report) {
    const Opened opened = openInstalled();
    report = std::to_string(opened.status) + " " + std::to_string(opened.count) + " " + opened.text;
    return opened.status == 0 && opened.count == kEveryDevice ? 0 : 1;
  });
  ASSERT_TRUE(reference.succeeded()) << "the readable root: " << reference.describe();

  struct Case {
    const char* place;  // below the root
    Spoil how;
    ViStatus code;
    const char* named;  // the place the description names, below the root
  };
  constexpr ViStatus kUnreadable = ZUVARNOK_ERROR_RESOURCE_NOT_FOUND;
  constexpr ViStatus kNoRegistration = ZUVARNOK_ERROR_NO_REGISTRATION_FILES;
  constexpr ViStatus kRegistrationUnreadable = ZUVARNOK_ERROR_REGISTRATION_FILE_UNREADABLE;
  const Case cases[] = {
      {"system", Spoil::kPrivateDirectory, kUnreadable, "system"},
      {"system", Spoil::kFileInPlace, kUnreadable, "system"},
      {"system/shared", Spoil::kFileInPlace, kUnreadable, "system/shared"},
      {"system/shared/zuVarnok", Spoil::kFileInPlace, kNoRegistration, "system/shared/zuVarnok"},
      {"system/shared/zuVarnok", Spoil::kPrivateDirectory, kNoRegistration, "system/shared/zuVarnok"},
      {"system/shared/zuVarnok", Spoil::kLinkLoop, kNoRegistration, "system/shared/zuVarnok"},
      {"system/shared/zuVarnok/dmm.mir", Spoil::kPrivateFile, kRegistrationUnreadable, "system/shared/zuVarnok/dmm.mir"},
      {"system/shared/zuVarnok/version", Spoil::kPrivateDirectory, kUnreadable, "system/shared/zuVarnok/version"},
      // The file standing where the folder should be, not the version file below it.
      {"system/shared/zuVarnok/version", Spoil::kFileInPlace, kUnreadable, "system/shared/zuVarnok/version"},
      {"system/shared/zuVarnok/version", Spoil::kLinkLoop, kUnreadable, "system/shared/zuVarnok/version"},
      {"system/shared/zuVarnok/version/dmm.txt", Spoil::kPrivateFile, kUnreadable,
       "system/shared/zuVarnok/version/dmm.txt"},
      {"system/shared/zuVarnok/version/dmm.txt", Spoil::kLinkLoop, kUnreadable,
       "system/shared/zuVarnok/version/dmm.txt"},
      {"system/zusysapi", Spoil::kPrivateDirectory, kUnreadable, "system/zusysapi"},
      {"system/zusysapi", Spoil::kFileInPlace, kUnreadable, "system/zusysapi"},
      {"system/zusysapi", Spoil::kLinkLoop, kUnreadable, "system/zusysapi"},
      {"system/zusysapi/devices", Spoil::kPrivateDirectory, kUnreadable, "system/zusysapi/devices"},
      {"system/zusysapi/devices", Spoil::kFileInPlace, kUnreadable, "system/zusysapi/devices"},
      {"system/zusysapi/devices", Spoil::kLinkLoop, kUnreadable, "system/zusysapi/devices"},
      {"system/zusysapi/devices/dmm1.ini", Spoil::kPrivateFile, kUnreadable, "system/zusysapi/devices/dmm1.ini"},
      {"system/zusysapi/devices/dmm1.ini", Spoil::kLinkLoop, kUnreadable, "system/zusysapi/devices/dmm1.ini"},
      {"system/zuicfq32", Spoil::kPrivateDirectory, kUnreadable, "system/zuicfq32"},
      {"system/zuicfq32", Spoil::kFileInPlace, kUnreadable, "system/zuicfq32"},
      {"system/zuicfq32", Spoil::kLinkLoop, kUnreadable, "system/zuicfq32"},
      {"system/zuicfq32/devices.ini", Spoil::kPrivateFile, kUnreadable, "system/zuicfq32/devices.ini"},
      {"system/zuicfq32/devices.ini", Spoil::kLinkLoop, kUnreadable, "system/zuicfq32/devices.ini"},
  };
  const std::string lister = fs::path(ZU_BUILD_BIN_DIR) / "zuvarnok";
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.place) + " as " + describe(c.how));
    EveryDeviceRoot spoiled;
    spoil(spoiled / c.place, c.how);
    const std::string named = (spoiled / c.named).string();
    const zutest::ChildEnd end = asUser([&](std::string& report) {
      ::setenv("ZU_RT_ROOT", spoiled.path().c_str(), 1);
      ::setenv("XDG_RUNTIME_DIR", spoiled.runtime().c_str(), 1);
      const Opened opened = openInstalled();
      report = "status " + std::to_string(opened.status) + ", " + std::to_string(opened.count) + " devices: " +
               opened.text;
      const bool namesThePlace = opened.text.find(named + "\n") != std::string::npos ||
                                 opened.text.find(named + "/\n") != std::string::npos;
      if (opened.status != c.code || !namesThePlace) return 1;
      // The lister as a user runs it: the place, and where to look next.
      const std::string listed = outputOf({lister, "installed", "dmm", "--root", spoiled.path().string()});
      report += "\nlister: " + listed;
      if (listed.find(named) == std::string::npos || listed.find("Run 'zuvarnok doctor'") == std::string::npos) {
        return 3;
      }
      const std::string doctor = outputOf({lister, "doctor", "--root", spoiled.path().string()});
      report += "\ndoctor: " + doctor;
      bool namesIt = false;
      for (size_t at = doctor.find(named); at != std::string::npos; at = doctor.find(named, at + 1)) {
        const size_t end = doctor.find('\n', at);
        namesIt = namesIt || doctor.substr(at, end - at).find("error") != std::string::npos;
      }
      return namesIt ? 0 : 2;
    });
    EXPECT_TRUE(end.succeeded()) << end.describe();
  }
}

// A thread that cannot start (the user's limit of processes reached: the
// library's own framework thread at 1, the service's watcher thread at 2)
// fails the first open with the system's reason, not as an internal fault.
TEST_F(UnreadablePlaces, AThreadThatCannotStartIsNamedWithItsReason) {
#if defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "ThreadSanitizer needs threads of its own in the child";
#endif
  // The framework's thread: the service's watcher thread starts only at the
  // first question whether a session is current (below).
  const rlim_t tasks = 1;
  const zutest::ChildEnd end = asUser([](std::string& report) {
    const struct rlimit limit {tasks, tasks};
    if (::setrlimit(RLIMIT_NPROC, &limit) != 0) {
      report = std::string("setrlimit: ") + std::strerror(errno);
      return 1;
    }
    const Opened opened = openInstalled();
    report = "status " + std::to_string(opened.status) + ": " + opened.text;
    return opened.status == kOsFault && opened.text.find(std::strerror(EAGAIN)) != std::string::npos
               ? 0
               : 1;
  });
  EXPECT_TRUE(end.succeeded()) << end.describe();
}

// A service whose watcher thread cannot start at the first question cannot
// tell what changed: the session answers not current, and so does every
// later question, while an open still lists everything.
TEST_F(UnreadablePlaces, AWatcherThreadThatCannotStartNeverCallsASessionCurrent) {
#if defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "ThreadSanitizer needs threads of its own in the child";
#endif
  // Files written in the last two seconds would have the open watch at once.
  std::this_thread::sleep_for(std::chrono::milliseconds(2100));
  const zutest::ChildEnd end = asUser([](std::string& report) {
    ViSession handle = 0;
    ViInt32 count = 0;
    if (zuVarnok_OpenInstalledDevicesSession("dmm", &handle, &count) != 0 || count != kEveryDevice) {
      report = "the open failed";
      return 1;
    }
    const struct rlimit limit {1, 1};
    if (::setrlimit(RLIMIT_NPROC, &limit) != 0) {
      report = std::string("setrlimit: ") + std::strerror(errno);
      return 1;
    }
    for (int ask = 0; ask < 2; ++ask) {
      ViBoolean current = 7;
      const ViStatus status = zuVarnok_IsConfigurationCurrent(handle, &current);
      if (status != 0 || current != 0) {
        report = "question " + std::to_string(ask) + ": status " + std::to_string(status) + ", current " +
                 std::to_string(current);
        return 1;
      }
    }
    const Opened again = openInstalled();
    report = "the later open: status " + std::to_string(again.status) + ", " + std::to_string(again.count);
    return again.status == 0 && again.count == kEveryDevice ? 0 : 1;
  });
  EXPECT_TRUE(end.succeeded()) << end.describe();
}

// While another thread keeps taking every free descriptor and giving them
// back, opens meet EMFILE at whatever place they are: each then fails with
// the reason, and an open that succeeds lists everything.
TEST_F(UnreadablePlaces, FewFreeDescriptorsNeverGiveAShorterList) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers' runtime needs descriptors of its own (it reads /proc/self/maps) and "
                  "reports false faults without them";
#endif
  const zutest::ChildEnd end = asUser([](std::string& report) {
    // Few enough that taking them all is quick.
    const struct rlimit few {256, 256};
    if (::setrlimit(RLIMIT_NOFILE, &few) != 0) {
      report = std::string("setrlimit: ") + std::strerror(errno);
      return 1;
    }
    const Opened warm = openInstalled();
    if (warm.status != 0 || warm.count != kEveryDevice) {
      report = "the first open: status " + std::to_string(warm.status) + " " + warm.text;
      return 1;
    }
    std::atomic<bool> stop{false};
    std::thread taker([&stop] {
      std::vector<int> taken;
      while (!stop.load()) {
        for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) taken.push_back(fd);
        std::this_thread::sleep_for(std::chrono::microseconds(300));
        for (const int fd : taken) ::close(fd);
        taken.clear();
        std::this_thread::sleep_for(std::chrono::microseconds(300));
      }
    });
    int complete = 0;
    int failed = 0;
    for (int i = 0; i < 400 && report.empty(); ++i) {
      const Opened opened = openInstalled();
      if (opened.status == 0) {
        if (opened.count != kEveryDevice) report = "status 0 with " + std::to_string(opened.count) + " devices";
        ++complete;
      } else {
        ++failed;
        if (opened.text.find(std::strerror(EMFILE)) == std::string::npos) {
          report = "status " + std::to_string(opened.status) + " without the reason: " + opened.text;
        }
      }
    }
    stop.store(true);
    taker.join();
    if (!report.empty()) return 1;
    report = std::to_string(complete) + " complete, " + std::to_string(failed) + " failed";
    return 0;
  });
  EXPECT_TRUE(end.succeeded()) << end.describe();
}

}  // namespace
