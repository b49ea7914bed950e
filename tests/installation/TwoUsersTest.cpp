// SPDX-License-Identifier: MIT
// Several unprivileged users on one root. With the group set-up (the cache
// directory belongs to a group, mode 2770) its members share one numbering;
// without it each user gets a numbering of their own; a user outside the
// group lists devices all the same and cannot change what the members see.
// The suite runs as root; each user is a forked child that gives up root.
#include <dlfcn.h>
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "installation/DeviceNumbers.h"
#include "support/ChildProcess.h"
#include "support/OtherUser.h"
#include "sysapi/SysApiRoot.h"

namespace {

namespace fs = std::filesystem;

constexpr gid_t kCacheGroup = 60010;

struct User {
  const char* name;
  uid_t uid;
  bool inGroup;
};

constexpr User kAlice{"alice", 60001, true};
constexpr User kBob{"bob", 60002, true};
constexpr User kCarol{"carol", 60003, false};

// Two drivers with one device each, so that the order in which a user asks
// decides the numbers of a numbering of their own.
struct TwoDriverRoot : zutest::SysApiRoot {
  TwoDriverRoot() : zutest::SysApiRoot(false) {
    for (const char* d : {"A", "B"}) {
      const std::string product = std::string(d) == "A" ? "0x1A1" : "0x2B2";
      registration(std::string("dmm") + d, std::string("(driverRegistration ((version 1) (namesToMatch (dmm") + d +
                                               ")) (specificDriver drv" + d + ") (products ((SamplexDevices (" +
                                               product + " Model-" + d + "))))))\n");
      device(std::string("device") + d,
             zutest::with(zutest::pxiDevice(),
                          {{"product_id", product},
                           {"guid", std::string("{6F1C2A10-3B4D-4E5F-8A9B-0C1D2E3F4A5") + (*d == 'A' ? "1" : "2") + "}"},
                           {"name", std::string("PXI1Slot") + d}}));
    }
    fs::permissions(path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
    for (const User& user : {kAlice, kBob, kCarol}) {
      const fs::path runtime = runtimeOf(user);
      fs::create_directory(runtime);
      if (::chown(runtime.c_str(), user.uid, user.uid) != 0) throw std::runtime_error("chown");
      fs::permissions(runtime, fs::perms::owner_all);
    }
  }

  fs::path runtimeOf(const User& user) const { return path() / (std::string("run-") + user.name); }
  fs::path slid() const { return path() / "Shared Memory/slid"; }

  // What an install does for the group.
  void setUpTheGroup() const {
    fs::create_directories(slid());
    if (::chown(slid().c_str(), 0, kCacheGroup) != 0 || ::chmod(slid().c_str(), 02770) != 0) {
      throw std::runtime_error("cannot set up the cache group");
    }
  }
};

// In a forked child: gives up root for the user, with a runtime directory
// of their own.
bool become(const User& user, const TwoDriverRoot& root, std::string& report) {
  const gid_t groups[] = {kCacheGroup};
  if (::setgroups(user.inGroup ? 1 : 0, groups) != 0 || ::setgid(user.uid) != 0 || ::setuid(user.uid) != 0) {
    report = std::string("cannot become ") + user.name + ": " + std::strerror(errno);
    return false;
  }
  setenv("XDG_RUNTIME_DIR", root.runtimeOf(user).c_str(), 1);
  return true;
}

// The numbers user gets listing the drivers in this order; "" and true
// when they are as expected.
bool lists(const User& user, const std::vector<std::pair<const char*, ViInt32>>& expected, std::string& report) {
  for (const auto& [driver, number] : expected) {
    const zutest::Listing listing = zutest::listDeviceNumbers(driver);
    report += std::string(user.name) + " " + driver + ": " + listing.describe() + "; ";
    if (listing.status != 0 || listing.numbers != std::vector<ViInt32>{number}) return false;
  }
  return true;
}

std::string contents(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A user's process that lists, then keeps the numbering open (a numbering
// lasts while some process holds it) until `finish`, and lists again.
class HoldingUser {
 public:
  using Order = std::vector<std::pair<const char*, ViInt32>>;

  HoldingUser(const User& user, const TwoDriverRoot& root, Order first, Order last)
      : child_([&user, &root, first, last, this](std::string& report) {
          if (!become(user, root, report) || !lists(user, first, report)) return 1;
          if (::write(ready_[1], "r", 1) != 1) return 2;
          char byte;
          if (::read(done_[0], &byte, 1) != 1) return 3;
          return lists(user, last, report) ? 0 : 1;
        }) {
    // Only the child writes `ready` and reads `done`: a child that could not
    // start or ended early closes them, so holds() returns at once.
    ::close(ready_[1]);
    ::close(done_[0]);
    ready_[1] = done_[0] = -1;
  }
  ~HoldingUser() {
    for (const int fd : {ready_[0], ready_[1], done_[0], done_[1]}) {
      if (fd >= 0) ::close(fd);
    }
  }

  // Whether it listed `first` and now holds the numbering.
  bool holds() {
    char byte = 0;
    return ::read(ready_[0], &byte, 1) == 1;
  }
  zutest::ChildEnd finish() {
    if (::write(done_[1], "d", 1) != 1) return {};
    return child_.wait();
  }

 private:
  // Made before the child is forked, which uses them.
  struct Pipes {
    Pipes(int* ready, int* done) {
      if (::pipe(ready) != 0 || ::pipe(done) != 0) throw std::runtime_error("pipe");
    }
  };
  int ready_[2] = {-1, -1};
  int done_[2] = {-1, -1};
  Pipes pipes_{ready_, done_};
  zutest::RunningChild child_;
};

class TwoUsers : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to take other users' ids";
    // The root is made below the temporary directory; the services are
    // loaded from the build's library directory.
    const std::string why = zutest::unreachableFor(
        {kAlice.uid, kAlice.uid}, {fs::temp_directory_path(), ZU_BUILD_LIB_DIR,
                                   fs::path(ZU_BUILD_LIB_DIR) / "libzusysapi.so",
                                   fs::path(ZU_BUILD_LIB_DIR) / "libzuicfq32.so"});
    if (!why.empty()) GTEST_SKIP() << why;
    // A child that ended early must not end the test when it is told to finish.
    ::signal(SIGPIPE, SIG_IGN);
  }
};

TEST_F(TwoUsers, GroupMembersShareOneNumberingAndOutsidersCannotChangeIt) {
  TwoDriverRoot root;
  root.setUpTheGroup();
  HoldingUser alice(kAlice, root, {{"dmmA", 1}, {"dmmB", 2}}, {{"dmmB", 2}, {"dmmA", 1}});
  ASSERT_TRUE(alice.holds()) << alice.finish().describe();

  const zutest::ChildEnd bob = zutest::runInChild([&](std::string& report) {
    return become(kBob, root, report) && lists(kBob, {{"dmmB", 2}, {"dmmA", 1}}, report) ? 0 : 1;
  });
  EXPECT_TRUE(bob.succeeded()) << bob.describe();
  for (const char* name : {"zuVarnok_DevMgmtMutex", "zuVarnok_DevMgmtSharedMem"}) {
    struct stat info {};
    ASSERT_EQ(::stat((root.slid() / name).c_str(), &info), 0) << name;
    EXPECT_EQ(info.st_mode & 07777, 0660u) << name;
    EXPECT_EQ(info.st_gid, kCacheGroup) << name;
  }

  // Carol, outside the group, gets a numbering of her own and can neither
  // read nor write the group's.
  const std::string before = contents(root.slid() / "zuVarnok_DevMgmtSharedMem");
  const zutest::ChildEnd carol = zutest::runInChild([&](std::string& report) {
    if (!become(kCarol, root, report) || !lists(kCarol, {{"dmmB", 1}, {"dmmA", 2}}, report)) return 1;
    const fs::path block = root.slid() / "zuVarnok_DevMgmtSharedMem";
    for (const int mode : {O_RDONLY, O_RDWR}) {
      const int fd = ::open(block.c_str(), mode);
      if (fd >= 0 || errno != EACCES) {
        report += "could open the group's block";
        return 1;
      }
    }
    return 0;
  });
  EXPECT_TRUE(carol.succeeded()) << carol.describe();
  EXPECT_EQ(contents(root.slid() / "zuVarnok_DevMgmtSharedMem"), before);

  const zutest::ChildEnd end = alice.finish();
  EXPECT_TRUE(end.succeeded()) << end.describe();
}

TEST_F(TwoUsers, WithoutTheGroupEachUserHasANumberingOfTheirOwn) {
  TwoDriverRoot root;
  // A root-owned installation with nothing set up: nobody else may write it.
  HoldingUser alice(kAlice, root, {{"dmmA", 1}, {"dmmB", 2}}, {{"dmmA", 1}});
  ASSERT_TRUE(alice.holds()) << alice.finish().describe();
  const zutest::ChildEnd bob = zutest::runInChild([&](std::string& report) {
    return become(kBob, root, report) && lists(kBob, {{"dmmB", 1}, {"dmmA", 2}}, report) ? 0 : 1;
  });
  EXPECT_TRUE(bob.succeeded()) << bob.describe();
  const zutest::ChildEnd end = alice.finish();
  EXPECT_TRUE(end.succeeded()) << end.describe();
  EXPECT_FALSE(fs::exists(root / "Shared Memory"));
  for (const User& user : {kAlice, kBob}) {
    EXPECT_TRUE(fs::is_directory(root.runtimeOf(user) / "zuVarnok")) << user.name;
  }
}

// Whether the user this process now is can reach what an open needs: the
// root and the folder of the library and its services. When a clone lies
// below a directory that user cannot enter, the case cannot be run as
// that user; the report says why.
bool reaches(const TwoDriverRoot& root, std::string& report) {
  Dl_info info{};
  if (::dladdr(reinterpret_cast<void*>(&zuVarnok_OpenInstalledDevicesSession), &info) == 0 ||
      info.dli_fname == nullptr) {
    report = "cannot find the library's folder";
    return false;
  }
  const fs::path library = fs::path(info.dli_fname).parent_path();
  for (const fs::path& needed : {root.path(), library / "libzusysapi.so"}) {
    if (::access(needed.c_str(), R_OK) != 0) {
      report = "uid " + std::to_string(::geteuid()) + " cannot read " + needed.string() + ": " + std::strerror(errno);
      return false;
    }
  }
  return true;
}

// Another local user made <temp>/zuVarnok-<uid> first, mode 0700: the user
// it was meant for gets a place in their own cache directory instead of no
// device numbers at all; only when that cannot be had either is it -52006.
TEST_F(TwoUsers, APlaceSquattedInTheTemporaryDirectoryFallsBackToTheUsersCacheDirectory) {
  constexpr int kCannotReach = 77;
  TwoDriverRoot root;
  const fs::path temp = root.path() / "tmp";
  fs::create_directory(temp);
  fs::permissions(temp, fs::perms::all | fs::perms::sticky_bit);
  const fs::path squatted = temp / ("zuVarnok-" + std::to_string(kCarol.uid));
  fs::create_directory(squatted);
  ASSERT_EQ(::chown(squatted.c_str(), kBob.uid, kBob.uid), 0);
  fs::permissions(squatted, fs::perms::owner_all);
  const struct {
    const char* what;
    uid_t homeOwner;
    bool lists;
  } cases[] = {
      {"a home of carol's own", kCarol.uid, true},
      {"a home that is not carol's", kBob.uid, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path home = root.path() / (std::string("home-") + std::to_string(c.homeOwner));
    fs::create_directories(home);
    ASSERT_EQ(::chown(home.c_str(), c.homeOwner, c.homeOwner), 0);
    fs::permissions(home, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
    const zutest::ChildEnd end = zutest::runInChild([&](std::string& report) {
      if (!become(kCarol, root, report)) return 1;
      if (!reaches(root, report)) return kCannotReach;
      unsetenv("XDG_RUNTIME_DIR");
      unsetenv("XDG_CACHE_HOME");
      setenv("TMPDIR", temp.c_str(), 1);
      setenv("HOME", home.c_str(), 1);
      const zutest::Listing listing = zutest::listDeviceNumbers("dmmA");
      report = listing.describe();
      if (c.lists) return listing.status == 0 && listing.numbers == std::vector<ViInt32>{1} ? 0 : 1;
      const bool named = listing.errorText.find(squatted.string()) != std::string::npos &&
                         listing.errorText.find(home.string()) != std::string::npos;
      return listing.status == -52006 && named ? 0 : 1;
    });
    if (end.exited && end.code == kCannotReach) GTEST_SKIP() << end.report;
    EXPECT_TRUE(end.succeeded()) << end.describe();
    EXPECT_EQ(fs::is_directory(home / ".cache/zuVarnok"), c.lists);
  }
  // The other user's directory is left as it was.
  EXPECT_TRUE(fs::is_empty(squatted));
}

}  // namespace
