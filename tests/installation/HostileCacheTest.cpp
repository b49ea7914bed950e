// SPDX-License-Identifier: MIT
// The device-number cache against what others can do to its files: links
// and FIFOs in their place, files others may write, locks held by others,
// a block cut short under a running user, a full or read-only file system.
// Every open ends in a status code, never in a signal, a hang or a write
// to a file the cache did not make. Each case runs in a process of its own.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "installation/DeviceNumbers.h"
#include "support/ChildProcess.h"
#include "support/OddFiles.h"
#include "sysapi/SysApiRoot.h"

namespace {

namespace fs = std::filesystem;

constexpr ViStatus kUnusableFile = -52006;
constexpr ViStatus kOsFault = -52008;
constexpr const char* kMarker = "zuVarnok_DevMgmtMutex";
constexpr const char* kBlock = "zuVarnok_DevMgmtSharedMem";

// One device of driver dmm, whose number comes from the cache.
struct CacheRoot : zutest::SysApiRoot {
  CacheRoot() { device("pxi", zutest::pxiDevice()); }
  fs::path slid() const { return path() / "Shared Memory/slid"; }
};

std::string contents(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A listing in a process of its own; `expect` judges it.
zutest::ChildEnd listInChild(const std::function<bool(const zutest::Listing&)>& expect) {
  return zutest::runInChild([&](std::string& report) {
    const zutest::Listing listing = zutest::listDeviceNumbers();
    report = listing.describe();
    return expect(listing) ? 0 : 1;
  });
}

bool listsOneDevice(const zutest::Listing& listing) {
  return listing.status == 0 && listing.numbers == std::vector<ViInt32>{1};
}

// Failed with `code`, the description naming `path` and holding `words`.
std::function<bool(const zutest::Listing&)> failsNaming(ViStatus code, const fs::path& path,
                                                        const std::string& words) {
  return [=](const zutest::Listing& listing) {
    return listing.status == code && listing.errorText.find(path.string()) != std::string::npos &&
           listing.errorText.find(words) != std::string::npos;
  };
}

TEST(HostileCache, PlantedFilesAreRefusedAndWhatTheyPointAtIsUntouched) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to plant a file of another user";
  const struct {
    const char* what;
    const char* name;
    std::function<void(const fs::path& at, const fs::path& victim)> plant;
    const char* words;
  } cases[] = {
      {"marker as a link", kMarker, [](const fs::path& at, const fs::path& v) { fs::create_symlink(v, at); },
       "a symbolic link"},
      {"block as a link", kBlock, [](const fs::path& at, const fs::path& v) { fs::create_symlink(v, at); },
       "a symbolic link"},
      {"marker as a FIFO", kMarker, [](const fs::path& at, const fs::path&) { zutest::makeFifo(at); },
       "not a regular file"},
      {"block as a FIFO", kBlock, [](const fs::path& at, const fs::path&) { zutest::makeFifo(at); },
       "not a regular file"},
      {"block others may write", kBlock,
       [](const fs::path& at, const fs::path&) {
         std::ofstream(at) << std::string(12296, '\0');
         fs::permissions(at, fs::perms::all);
       },
       "writable by users outside its owner and group"},
      {"block of a stranger", kBlock,
       [](const fs::path& at, const fs::path&) {
         std::ofstream(at) << std::string(12296, '\0');
         ASSERT_EQ(::chown(at.c_str(), 4321, 4321), 0);
       },
       "owned by uid 4321"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CacheRoot root;
    const fs::path victim = root / "victim";
    std::ofstream(victim) << "precious";
    fs::create_directories(root.slid());
    c.plant(root.slid() / c.name, victim);
    const zutest::ChildEnd end = listInChild(failsNaming(kUnusableFile, root.slid() / c.name, c.words));
    EXPECT_TRUE(end.succeeded()) << end.describe();
    EXPECT_EQ(contents(victim), "precious");
  }
}

// A lock taken by flock, even exclusive, holds up nobody; a record lock
// that another process keeps is waited for a bounded time, then the open
// fails naming the lock file.
// A record lock over the whole file, which a read-only descriptor allows.
bool readLock(int fd) {
  struct flock range {};
  range.l_type = F_RDLCK;
  range.l_whence = SEEK_SET;
  return ::fcntl(fd, F_SETLK, &range) == 0;
}

TEST(HostileCache, LocksOfOthersHoldOpensUpForABoundedTimeAtMost) {
  setenv("ZUVARNOK_LOCK_WAIT_MS", "100", 1);
  const struct {
    const char* what;
    const char* file;  // "" for the directory
    std::function<bool(int fd)> take;
    bool opens;
  } cases[] = {
      {"flock on the marker", kMarker, [](int fd) { return ::flock(fd, LOCK_EX) == 0; }, true},
      {"flock on the directory", "", [](int fd) { return ::flock(fd, LOCK_EX) == 0; }, true},
      {"flock on the block", kBlock, [](int fd) { return ::flock(fd, LOCK_EX) == 0; }, true},
      {"read lock on the marker", kMarker, readLock, false},
      {"read lock on the block", kBlock, readLock, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CacheRoot root;
    // The files exist; nobody holds the numbering.
    ASSERT_TRUE(listInChild(listsOneDevice).succeeded());
    const fs::path locked = *c.file != '\0' ? root.slid() / c.file : root.slid();
    // Read-only, as a user who may only read would have it.
    const int fd = ::open(locked.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    ASSERT_TRUE(c.take(fd));
    const zutest::ChildEnd end =
        c.opens ? listInChild(listsOneDevice)
                : listInChild(failsNaming(kOsFault, locked, "another process held the lock for 100 ms"));
    EXPECT_TRUE(end.succeeded()) << end.describe();
    ::close(fd);
    EXPECT_TRUE(listInChild(listsOneDevice).succeeded());
  }
  unsetenv("ZUVARNOK_LOCK_WAIT_MS");
}

// Under the mapping this was, a block cut short killed its users with
// SIGBUS. Now the victim, a holder, writes the block again from its copy,
// or reports an error while the cutting goes on; never a wrong number.
TEST(HostileCache, ABlockCutShortUnderARunningUserGivesErrorCodes) {
  CacheRoot root;
  ASSERT_TRUE(listInChild(listsOneDevice).succeeded());
  const int block = ::open((root.slid() / kBlock).c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(block, 0);
  zutest::RunningChild victim([](std::string& report) {
    int failures = 0;
    for (int i = 0; i < 300; ++i) {
      const zutest::Listing listing = zutest::listDeviceNumbers();
      if (listing.status == 0 && listing.numbers != std::vector<ViInt32>{1}) {
        report = "wrong numbers: " + listing.describe();
        return 1;
      }
      if (listing.status != 0 && listing.status != kOsFault && listing.status != -52003) {
        report = "unexpected failure: " + listing.describe();
        return 1;
      }
      failures += listing.status != 0;
    }
    report = std::to_string(failures) + " of 300 opens failed";
    return 0;
  });
  const off_t sizes[] = {0, 100, 4096, 12296};
  for (size_t i = 0; !victim.done(); ++i) ::ftruncate(block, sizes[i % 4]);
  const zutest::ChildEnd end = victim.wait();
  EXPECT_TRUE(end.succeeded()) << end.describe();
  ::close(block);
}

// On this system a backslash in the root's name is a character of it: the
// cache's directories are made inside the root and nowhere else.
TEST(HostileCache, ARootWithABackslashKeepsEverythingInside) {
  CacheRoot parent;
  const fs::path literal = parent / "a\\b";
  fs::create_directory(literal);
  fs::rename(parent / "system", literal / "system");
  setenv("ZU_RT_ROOT", literal.c_str(), 1);
  const zutest::ChildEnd end = listInChild(listsOneDevice);
  EXPECT_TRUE(end.succeeded()) << end.describe();
  EXPECT_TRUE(fs::is_regular_file(literal / "Shared Memory/slid" / kBlock));
  EXPECT_FALSE(fs::exists(parent / "a"));
  EXPECT_FALSE(fs::exists(parent / "Shared Memory"));
}

// What a mount namespace of its own allows: a full or a read-only file
// system under the cache. Skipped where namespaces are not allowed.
class PrivateMounts : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to mount in a namespace of its own";
  }

  // Runs body in a child with a private mount namespace and a small tmpfs
  // (of `options`) on `mountPoint`; 77 from the child means no namespace.
  zutest::ChildEnd withTmpfs(const fs::path& mountPoint, const char* options,
                             const std::function<int(std::string&)>& body) {
    return zutest::runInChild([&](std::string& report) {
      if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
          ::mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, options) != 0) {
        report = std::string("no private mount namespace: ") + std::strerror(errno);
        return 77;
      }
      return body(report);
    });
  }
};

TEST_F(PrivateMounts, AFullFileSystemGivesErrno28NamingTheBlock) {
  CacheRoot root;
  fs::create_directories(root.slid());
  // Two pages: the marker fits, the block's 12296 bytes do not.
  const zutest::ChildEnd end = withTmpfs(root.slid(), "size=8k,mode=0755", [&](std::string& report) {
    const zutest::Listing listing = zutest::listDeviceNumbers();
    report = listing.describe();
    return failsNaming(kOsFault, root.slid() / kBlock, "Value of errno from system call.: 28\n")(listing) ? 0 : 1;
  });
  if (end.exited && end.code == 77) GTEST_SKIP() << end.report;
  EXPECT_TRUE(end.succeeded()) << end.describe();
}

// A read-only root, even with the cache files already there: this user's
// own place instead.
TEST_F(PrivateMounts, AReadOnlyRootFallsBackToThisUsersOwnPlace) {
  CacheRoot root;
  const fs::path runtime = root.makeDirectory("run");
  fs::permissions(runtime, fs::perms::owner_all);
  fs::create_directories(root / "Shared Memory");
  const zutest::ChildEnd end = withTmpfs(root / "Shared Memory", "size=64k,mode=0755", [&](std::string& report) {
    fs::create_directories(root.slid());
    std::ofstream(root.slid() / kMarker) << "";
    std::ofstream(root.slid() / kBlock) << std::string(12296, '\0');
    const std::string memory = (root / "Shared Memory").string();
    if (::mount(nullptr, memory.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
      report = std::string("remount: ") + std::strerror(errno);
      return 2;
    }
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    const zutest::Listing listing = zutest::listDeviceNumbers();
    report = listing.describe();
    return listsOneDevice(listing) && fs::exists(runtime / "zuVarnok") ? 0 : 1;
  });
  if (end.exited && end.code == 77) GTEST_SKIP() << end.report;
  EXPECT_TRUE(end.succeeded()) << end.describe();
}

}  // namespace
