// SPDX-License-Identifier: MIT
// Change notifications from the watcher thread, and its end on release.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <future>
#include <thread>

#include "SysApiTestSupport.h"

namespace zusys::test {
namespace {

namespace fs = std::filesystem;

class ZuSysApiNotifications : public ::testing::Test {
protected:
  void SetUp() override {
    root.writeDevice("kept.ini", device("samplex", "Kept"));
    framework = instantiate();
    ASSERT_EQ(framework->registerNotificationHandler(u"", handler.get(), 0), kZuSysOk);
  }

  // Writes the probe until the watcher reports it: while directories on the
  // way are still appearing, each step is reported as a rescan first.
  void writeUntilNoticed(const fs::path& probe) {
    for (size_t seen = handler->received();;) {
      writeFile(probe, device("samplex", "Probe"));
      const auto changes = handler->waitForCount(seen + 1);
      for (size_t i = seen; i < changes.size(); ++i)
        if (changes[i] == kZuSysChangeAdded || changes[i] == kZuSysChangeModified) return;
      seen = changes.size();
    }
  }

  TempRoot root;
  ComRef<RecordingHandler> handler = RecordingHandler::make();
  ComRef<ImxSysFramework> framework;
};

TEST_F(ZuSysApiNotifications, AddChangeAndRemoveOfADescriptionAreReported) {
  const fs::path devices = root.devicesDir();
  const std::pair<std::function<void()>, uint32_t> steps[] = {
      {[&] { root.writeDevice("new.ini", device("samplex", "New")); }, kZuSysChangeAdded},
      {[&] { root.writeDevice("kept.ini", device("samplex", "Changed")); }, kZuSysChangeModified},
      {[&] { root.removeDevice("new.ini"); }, kZuSysChangeRemoved},
      {[&] {
         writeFile(devices / "moved.tmp", device("samplex", "Moved"));
         fs::rename(devices / "moved.tmp", devices / "moved.ini");
       },
       kZuSysChangeAdded},
      {[&] { fs::rename(devices / "moved.ini", devices / "moved.bak"); }, kZuSysChangeRemoved},
  };
  for (const auto& [step, expected] : steps) {
    const size_t before = handler->received();
    step();
    handler->waitFor(expected, before);
  }
}

TEST_F(ZuSysApiNotifications, OtherFilesAndDirectoriesAreNotReported) {
  root.writeDevice("notes.txt", "x");
  root.writeDevice("kept.ini.bak", "x");
  fs::create_directory(root.devicesDir() / "folder.ini");
  writeFile(root.path() / "system" / "zusysapi" / "service.ini", "");
  root.removeDevice("kept.ini");
  EXPECT_EQ(handler->waitForCount(1).front(), kZuSysChangeRemoved)
      << "events come in order, so nothing before the removal was reported";
}

// Each step makes one event, and events come in order, so each step is
// reported exactly once and the folder and the other file not at all.
TEST_F(ZuSysApiNotifications, EveryChangeOfAHardwareSettingsFileIsReported) {
  const fs::path service = root.path() / "system" / "zusysapi";
  const auto moveIn = [&](const std::string& name, const std::string& text) {
    writeFile(service / "settings.tmp", text);
    fs::rename(service / "settings.tmp", service / name);
  };
  const std::function<void()> steps[] = {
      [&] { moveIn("hardware.ini", "pci_vendors = 1c2d\n"); },
      [&] { moveIn("Chassis.INI", "chassis1_slot2 = bus 4 device 0\n"); },
      [&] { moveIn("aliases.ini", "DMM = pci 0000:04:00.0\n"); },
      [&] { writeFile(service / "hardware.ini", "pci_vendors = 1d2e\n"); },  // rewritten in place
      [&] { fs::rename(service / "aliases.ini", service / "aliases.old"); },
      [&] { fs::remove(service / "Chassis.INI"); },
      [&] {
        writeFile(service / "other.ini", "");
        fs::create_directory(service / "ALIASES.ini");  // a folder, named like a settings file
        root.removeDevice("kept.ini");
      },
  };
  std::vector<uint32_t> expected(std::size(steps) - 1, kZuSysChangeModified);
  expected.push_back(kZuSysChangeRemoved);
  for (size_t i = 0; i < std::size(steps); ++i) {
    steps[i]();
    EXPECT_EQ(handler->waitForCount(i + 1)[i], expected[i]) << "step " << i;
  }
  EXPECT_EQ(handler->waitForCount(expected.size()), expected);
}

TEST_F(ZuSysApiNotifications, DirectoryThatAppearsLaterIsWatched) {
  fs::remove_all(root.path() / "system");
  handler->waitFor(kZuSysChangeRescanned);
  fs::create_directories(root.path() / "System" / "ZUSYSAPI" / "devices");
  writeUntilNoticed(root.path() / "System" / "ZUSYSAPI" / "devices" / "probe.ini");
  EXPECT_EQ(foundNames(*framework), std::vector<std::string>{"Probe"});
}

TEST_F(ZuSysApiNotifications, RootThatDoesNotExistYetIsWaitedFor) {
  framework.reset();
  const fs::path missing = root.path() / "not" / "yet";
  ::setenv("ZU_RT_ROOT", missing.c_str(), 1);
  framework = instantiate();
  ASSERT_EQ(framework->registerNotificationHandler(u"", handler.get(), 0), kZuSysOk);
  fs::create_directories(missing / "system" / "zusysapi" / "devices");
  writeUntilNoticed(missing / "system" / "zusysapi" / "devices" / "late.ini");
  EXPECT_EQ(foundNames(*framework), std::vector<std::string>{"Probe"});
}

TEST_F(ZuSysApiNotifications, EveryHandlerIsCalledAndKeptUntilRelease) {
  auto second = RecordingHandler::make();
  ASSERT_EQ(framework->registerNotificationHandler(u"", second.get(), 0), kZuSysOk);
  EXPECT_EQ(framework->registerNotificationHandler(u"", nullptr, 0), kZuSysNullPointer);
  root.removeDevice("kept.ini");
  handler->waitFor(kZuSysChangeRemoved);
  second->waitFor(kZuSysChangeRemoved);

  EXPECT_EQ(handler->settledReferences(2u), 2u);
  EXPECT_EQ(second->settledReferences(2u), 2u);
  framework.reset();
  EXPECT_EQ(handler->references(), 1u);
  EXPECT_EQ(second->references(), 1u);
}

TEST_F(ZuSysApiNotifications, ReleaseStopsTheWatcherThread) {
  ComRef<ImxSysFramework> other = instantiate();
  EXPECT_TRUE(watcherThreadRuns());
  framework.reset();
  EXPECT_TRUE(watcherThreadRuns()) << "the other framework's watcher goes on";
  other.reset();
  EXPECT_FALSE(watcherThreadRuns());
}

// The library's handler takes a lock that its opening thread holds while it
// registers: the service must not hold a lock of its own across the call.
TEST_F(ZuSysApiNotifications, HandlerMayWaitForAThreadThatRegistersMeanwhile) {
  std::mutex callerLock;
  std::promise<void> entered;
  std::once_flag once;
  handler->setOnChange([&] {
    std::call_once(once, [&] { entered.set_value(); });
    std::lock_guard wait(callerLock);
  });
  auto late = RecordingHandler::make();
  {
    std::lock_guard hold(callerLock);
    root.removeDevice("kept.ini");
    entered.get_future().wait();
    EXPECT_EQ(framework->registerNotificationHandler(u"", late.get(), 0), kZuSysOk);
  }
  root.writeDevice("again.ini", device("samplex", "Again"));
  late->waitFor(kZuSysChangeAdded);
  framework.reset();  // no more calls into this test's locals
}

TEST_F(ZuSysApiNotifications, HandlerMayReleaseTheLastReferenceToTheFramework) {
  std::promise<uint32_t> released;
  ImxSysFramework* raw = framework.detach();
  handler->setOnChange([&] {
    if (raw != nullptr) released.set_value(std::exchange(raw, nullptr)->Release());
  });
  root.removeDevice("kept.ini");
  EXPECT_EQ(released.get_future().get(), 0u);
}

TEST_F(ZuSysApiNotifications, SearchesOnManyThreadsWhileFilesChange) {
  std::vector<std::thread> searchers;
  for (int t = 0; t < 4; ++t) {
    searchers.emplace_back([&] {
      for (int i = 0; i < 40; ++i) {
        const size_t found = findAll(*framework).size();
        EXPECT_GE(found, 1u);
        EXPECT_LE(found, 3u);
      }
    });
  }
  for (int i = 0; i < 40; ++i) {
    root.writeDevice("b.ini", device("samplex", "B" + std::to_string(i)));
    root.writeDevice("c.tmp", device("samplex", "C"));
    fs::rename(root.devicesDir() / "c.tmp", root.devicesDir() / "c.ini");
    root.removeDevice("b.ini");
  }
  for (auto& searcher : searchers) searcher.join();
  root.removeDevice("c.ini");
  handler->waitFor(kZuSysChangeRemoved);
}

// Set in a child that ends with the check below.
bool checkThreadsAtFinalisation = false;

// Runs when exit finalises this program, after every exit handler and
// static destructor, as a leak check does.
__attribute__((destructor)) void endWithWatcherThreadCheck() {
  if (checkThreadsAtFinalisation) std::_Exit(watcherThreadRuns() ? 3 : 0);
}

// A framework kept until the process ends (as the core keeps its own) has
// no watcher thread left once exit finalises the program: no thread runs
// on into the libraries' finalisation or a leak check.
TEST(ZuSysApiWatcherAtExit, ExitStopsTheThreadOfAFrameworkNeverReleased) {
  TempRoot root;
  root.writeDevice("kept.ini", device("samplex", "Kept"));
  std::fflush(nullptr);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ComRef<ImxSysFramework> framework = instantiate();
    if (!framework || !watcherThreadRuns()) std::_Exit(2);
    [[maybe_unused]] ImxSysFramework* kept = framework.detach();
    checkThreadsAtFinalisation = true;
    std::exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
  EXPECT_NE(WEXITSTATUS(status), 2) << "the child had no watcher thread to begin with";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the watcher thread still ran when the program was finalised";
}

}  // namespace
}  // namespace zusys::test
