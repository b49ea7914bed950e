// SPDX-License-Identifier: MIT
// The kept view behind zuVarnok_GetVISAResourceName over registration
// changes: whether it looks at the files' statuses (a short run of names)
// or an inotify watch hears them (a longer one), the very next name asked
// after a change is the one a fresh session would give; so too when a
// change comes while the watch starts, when no watch can be had, and in a
// forked child, which must not share its parent's watch.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "api/SettledRoot.h"
#include "support/ExtendedErrorInfo.h"
#include "sysapi/InotifyRefusal.h"
#include "sysapi/SysApiRoot.h"
#include "zuVarnok.h"

namespace {

namespace fs = std::filesystem;

// The dmm registration without product 0x1A1, the product of device DMM1.
constexpr const char* kWithoutDmm1 =
    "(driverRegistration ((version 1) (namesToMatch (dmm)) (driverName dmm)"
    " (products ((SystemAPIDevices (experts (exampleExpert) 0x2B0 Model-300))))))\n";
constexpr const char* kOtherDriverWithDmm1 =
    "(driverRegistration ((version 1) (namesToMatch (other)) (driverName other)"
    " (products ((SamplexDevices (0x1A1 Model-100))))))\n";
constexpr const char* kDmm1Resource = "PXI2::13::4::INSTR";

std::string name(const char* device = "DMM1") {
  char buffer[64] = {};
  const ViStatus result = zuVarnok_GetVISAResourceName("dmm", device, sizeof buffer, buffer);
  return result == 0 ? buffer : std::to_string(result);
}

// More names than the view answers by looking before it watches.
void askManyNames() {
  for (int i = 0; i < 300; ++i) name();
}

// inotify instances this process holds.
int inotifyInstances() {
  int count = 0;
  for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    if (fs::read_symlink(entry.path(), error).string() == "anon_inode:inotify") ++count;
  }
  return count;
}

void writeInPlace(const fs::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

class KeptViewTest : public ::testing::Test {
 public:
  void settle() {
    root.device("dmm1", zutest::pxiDevice());
    zutest::settleRoot();
  }

  fs::path registrations() const { return root / "system/shared/zuVarnok"; }

  zutest::SysApiRoot root;
};

struct Change {
  const char* what;
  const char* initial;  // the dmm registration before
  std::function<void(KeptViewTest&)> make;
  const char* before;  // the name's answer before and after the change
  const char* after;
};

enum class Mode { kLooking, kWatching };

struct ChangeCase {
  Change change;
  Mode mode;
};

class RegistrationChange : public KeptViewTest, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(RegistrationChange, IsSeenByTheVeryNextName) {
  const Change& change = GetParam().change;
  root.registration("dmm", change.initial);
  // Made before the files settle: a link from elsewhere to the registration file.
  fs::create_directories(root / "elsewhere");
  fs::create_hard_link(registrations() / "dmm.mir", root / "elsewhere/dmm-link.mir");
  settle();

  EXPECT_EQ(name(), change.before) << zutest::extendedErrorInfo();
  if (GetParam().mode == Mode::kWatching) {
    askManyNames();
    ASSERT_GE(inotifyInstances(), 1) << "the view should watch by now";
  } else {
    ASSERT_EQ(inotifyInstances(), 0) << "a short run of names should watch nothing";
  }
  EXPECT_EQ(name(), change.before);
  change.make(*this);
  EXPECT_EQ(name(), change.after) << change.what;
  std::error_code ignored;
  fs::rename(root.path().string() + ".moved", root.path(), ignored);  // for the root's removal
}

const Change kChanges[] = {
    {"a registration file rewritten", zutest::kDmmRegistration,
     [](KeptViewTest& test) { test.root.registration("dmm", kWithoutDmm1); }, kDmm1Resource, "-250211"},
    {"a registration file renamed over", zutest::kDmmRegistration,
     [](KeptViewTest& test) {
       writeInPlace(test.registrations() / "dmm.new", kWithoutDmm1);
       fs::rename(test.registrations() / "dmm.new", test.registrations() / "dmm.mir");
     },
     kDmm1Resource, "-250211"},
    {"a registration file written through a link in another folder", zutest::kDmmRegistration,
     [](KeptViewTest& test) { writeInPlace(test.root / "elsewhere/dmm-link.mir", kWithoutDmm1); }, kDmm1Resource,
     "-250211"},
    {"a registration file added", kWithoutDmm1,
     [](KeptViewTest& test) { test.root.registration("other", kOtherDriverWithDmm1); }, "-250211", kDmm1Resource},
    {"the registration folder renamed", zutest::kDmmRegistration,
     [](KeptViewTest& test) { fs::rename(test.registrations(), test.root / "system/shared/zuVarnok.old"); },
     kDmm1Resource, "-250275"},
    {"a folder above it renamed", zutest::kDmmRegistration,
     [](KeptViewTest& test) { fs::rename(test.root / "system/shared", test.root / "system/shared.old"); },
     kDmm1Resource, "-250275"},
    // The target path names "SYSTEM"; "system" stood for it while no folder
    // had that exact name.
    {"a folder of the exact case made beside the one that stood for it", zutest::kDmmRegistration,
     [](KeptViewTest& test) { fs::create_directory(test.root / "SYSTEM"); }, kDmm1Resource, "-250275"},
    {"the root moved away", zutest::kDmmRegistration,
     [](KeptViewTest& test) { fs::rename(test.root.path(), test.root.path().string() + ".moved"); }, kDmm1Resource,
     "-250275"},
};

std::vector<ChangeCase> changeCases() {
  std::vector<ChangeCase> cases;
  for (const Mode mode : {Mode::kLooking, Mode::kWatching}) {
    for (const Change& change : kChanges) cases.push_back({change, mode});
  }
  return cases;
}

std::string caseName(const ::testing::TestParamInfo<ChangeCase>& info) {
  std::string text = std::string(info.param.mode == Mode::kLooking ? "looking_" : "watching_") + info.param.change.what;
  for (char& ch : text) {
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  }
  return text;
}

INSTANTIATE_TEST_SUITE_P(Changes, RegistrationChange, ::testing::ValuesIn(changeCases()), caseName);

// A change made after the files were read and before the watch begins is
// in neither the view nor the watch's events: the look after the watch
// began finds it.
TEST_F(KeptViewTest, AChangeWhileTheWatchStartsIsSeen) {
  settle();
  EXPECT_EQ(name(), kDmm1Resource);
  // Once the service was asked to watch, the view watches too, from its next name.
  ViSession session = 0;
  ViInt32 count = 0;
  ASSERT_EQ(zuVarnok_OpenInstalledDevicesSession("dmm", &session, &count), 0);
  ViBoolean current = 0;
  ASSERT_EQ(zuVarnok_IsConfigurationCurrent(session, &current), 0);
  zuVarnok_CloseInstalledDevicesSession(session);

  bool changed = false;
  zutest::beforeNextInotifyInstance([&] {
    root.registration("dmm", kWithoutDmm1);
    changed = true;
  });
  name();  // answered as the change came; the watch starts in it
  ASSERT_TRUE(changed) << "no watch was started";
  EXPECT_EQ(name(), "-250211");
  EXPECT_EQ(name(), "-250211");
}

// The view is made from an open listing only when that lists every
// driver's devices: one driver's listing among others' misses theirs.
TEST_F(KeptViewTest, AListingOfOneDriverAmongOthersDoesNotStandForEveryDriver) {
  root.registration("other", "(driverRegistration ((version 1) (namesToMatch (other)) (driverName other)"
                             " (products ((SamplexDevices (0x3C0 Model-400))))))\n");
  root.device("other1", zutest::with(zutest::pxiDevice(), {{"alias", "OTHER1"}, {"product_id", "0x3C0"},
                                                           {"guid", ""}, {"bus_number", "7"}}));
  settle();
  ViSession session = 0;
  ViInt32 count = 0;
  ASSERT_EQ(zuVarnok_OpenInstalledDevicesSession("dmm", &session, &count), 0);
  EXPECT_EQ(name("OTHER1"), "PXI7::13::4::INSTR");
  EXPECT_EQ(name(), kDmm1Resource);
  zuVarnok_CloseInstalledDevicesSession(session);
  ASSERT_EQ(zuVarnok_OpenInstalledDevicesSession("", &session, &count), 0);
  EXPECT_EQ(name("OTHER1"), "PXI7::13::4::INSTR");
  zuVarnok_CloseInstalledDevicesSession(session);
}

// In a short run of names the service watches nothing: a description
// file rewritten since the view was made is found by its status, and the
// next name is the fresh session's, still with no inotify instance held.
TEST_F(KeptViewTest, ADescriptionChangedInAShortRunIsSeenWithoutAWatch) {
  settle();
  EXPECT_EQ(name(), kDmm1Resource);
  EXPECT_EQ(name(), kDmm1Resource);
  root.deviceAtOnce("dmm1", zutest::with(zutest::pxiDevice(), {{"bus_number", "3"}}));
  std::string answer = name();
  for (int i = 0; i < 1000 && answer == kDmm1Resource; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    answer = name();
  }
  EXPECT_EQ(answer, "PXI3::13::4::INSTR");
  EXPECT_EQ(inotifyInstances(), 0);
}

class NoWatch : public KeptViewTest, public ::testing::WithParamInterface<zutest::InotifyRefusal> {};

TEST_P(NoWatch, TheStatusesAreLookedAtInstead) {
  zutest::refuseInotify(GetParam());
  settle();
  EXPECT_EQ(name(), kDmm1Resource);
  askManyNames();
  root.registration("dmm", kWithoutDmm1);
  EXPECT_EQ(name(), "-250211");
}

INSTANTIATE_TEST_SUITE_P(Refused, NoWatch,
                         ::testing::Values(zutest::InotifyRefusal::kInstance, zutest::InotifyRefusal::kWatch),
                         [](const auto& info) {
                           return info.param == zutest::InotifyRefusal::kInstance ? "instance" : "watch";
                         });

// The child's copy of the watch's descriptor is closed at the fork: its
// queue is the parent's. Each process then sees the change the child made.
TEST_F(KeptViewTest, AForkedChildLeavesItsParentsWatch) {
  settle();
  EXPECT_EQ(name(), kDmm1Resource);
  askManyNames();
  const int watching = inotifyInstances();
  ASSERT_GE(watching, 1);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const bool released = inotifyInstances() < watching;
    const bool sameView = name() == kDmm1Resource;
    root.registration("dmm", kWithoutDmm1);
    const bool seen = name() == "-250211";
    ::_exit(released && sameView && seen ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  EXPECT_EQ(name(), "-250211");
}

}  // namespace
