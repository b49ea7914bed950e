// SPDX-License-Identifier: MIT
// Where the cross-process files go, and which files found there are used.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "support/OddFiles.h"
#include "support/TempRoot.h"
#include "zuslid/utilities/CacheFile.h"
#include "zuslid/utilities/SharedMemDirectory.h"

namespace {

namespace fs = std::filesystem;
using zuslid::PlaceProblem;
using zuslid::SharedMemPlace;

// Bare numbers are enough, as chown needs no matching account. The expected messages below spell
// out uid 4321, so they have to change together with this value.
constexpr uid_t kStranger = 4321;
constexpr gid_t kGroup = 4242;

// The environment a case sets, put back afterwards.
class Environment {
 public:
  // Cleared first, so that a case does not pick up directories from the shell that runs the suite.
  Environment() {
    unsetenv("XDG_RUNTIME_DIR");
    unsetenv("ZUVARNOK_CACHE_DIR");
    unsetenv("XDG_CACHE_HOME");
  }
  ~Environment() {
    unsetenv("XDG_RUNTIME_DIR");
    unsetenv("XDG_CACHE_HOME");
    unsetenv("ZUVARNOK_CACHE_DIR");
    unsetenv("TMPDIR");
  }
};

// Giving files to other users takes root, as the suite runs.
#define REQUIRE_ROOT() \
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give files to other users"

// Mode 0700 is set explicitly, so the result does not depend on the umask. A runtime directory
// open to its group is passed over, as a later test shows, and the cases here need one that is
// accepted.
fs::path privateDirectory(const zutest::TempRoot& root, const char* name) {
  const fs::path dir = root.makeDirectory(name);
  fs::permissions(dir, fs::perms::owner_all);
  return dir;
}

TEST(CachePlace, TheSharedDirectoryUnlessItCannotBeTrusted) {
  // The macro returns from the function it stands in, so it belongs in the test body itself, ahead
  // of anything that changes an owner.
  REQUIRE_ROOT();
  constexpr const char* slid = "Shared Memory/slid";
  // Each case arranges a root and then names either the shared directory expected or, with
  // expected empty, the reason it was passed over. An ASSERT inside arrange leaves only the
  // lambda: the test is marked failed, but the case runs on.
  const struct {
    const char* what;
    std::function<void(const zutest::TempRoot&)> arrange;
    const char* expected;  // below the root; "" for the runtime directory
    const char* passedOver;  // for the runtime directory: what below the root, and why
  } cases[] = {
      {"a sound root", [](const zutest::TempRoot&) {}, "Shared Memory/slid", ""},
      {"slid writable by all",
       [&](const zutest::TempRoot& root) {
         fs::create_directories(root / slid);
         fs::permissions(root / slid, fs::perms::all);
       },
       "", "Shared Memory/slid: writable by every user"},
      {"Shared Memory writable by all",
       [&](const zutest::TempRoot& root) {
         fs::create_directories(root / slid);
         // Only the parent is opened up here. That suffices for a refusal, since whoever can write
         // to the parent could put another directory in the place of slid.
         fs::permissions(root / "Shared Memory", fs::perms::all);
       },
       "", "Shared Memory: writable by every user"},
      {"slid owned by a stranger",
       [&](const zutest::TempRoot& root) {
         fs::create_directories(root / slid);
         // The mode stays as it was created, so the owner is the only thing wrong.
         ASSERT_EQ(::chown((root / slid).c_str(), kStranger, kGroup), 0);
       },
       "", "Shared Memory/slid: owned by uid 4321, neither this user, root nor the installation's owner"},
      {"slid a link to another directory",
       [&](const zutest::TempRoot& root) {
         fs::create_directories(root / "Shared Memory");
         fs::create_directories(root / "elsewhere");
         // The target is an ordinary directory, so the refusal is for the link itself. Further
         // down the target is checked to be still empty, which shows that nothing was made through
         // the link.
         fs::create_directory_symlink(root / "elsewhere", root / slid);
       },
       "", "Shared Memory/slid: Not a directory"},
      {"a group-shared slid", [&](const zutest::TempRoot& root) {
         fs::create_directories(root / slid);
         ASSERT_EQ(::chown((root / slid).c_str(), 0, kGroup), 0);
         // Group members may read and write, others get nothing, and the set-group-ID bit passes
         // the directory's group on to files made in it. This is the sharing that is accepted,
         // unlike write access for all.
         ASSERT_EQ(::chmod((root / slid).c_str(), 02770), 0);
       },
       "Shared Memory/slid", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Environment environment;
    zutest::TempRoot root;
    // A usable runtime directory exists in each case, so whether it gets used depends only on the
    // state of the shared one.
    const fs::path runtime = privateDirectory(root, "run");
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    c.arrange(root);
    PlaceProblem problem;
    const SharedMemPlace* place = zuslid::sharedMemPlace(problem);
    ASSERT_NE(place, nullptr) << problem.path << ": " << problem.reason;
    if (*c.expected != '\0') {
      EXPECT_EQ(place->path, (root / c.expected).string());
      EXPECT_EQ(place->kind, zuslid::PlaceKind::kShared);
    } else {
      // The place is a directory one level below zuVarnok; its own name is not checked.
      EXPECT_EQ(fs::path(place->path).parent_path(), runtime / "zuVarnok");
      EXPECT_FALSE(place->groupShared);
      // Why the shared directory was passed over, for the doctor to tell.
      EXPECT_EQ(place->kind, zuslid::PlaceKind::kOwn);
      const PlaceProblem& why = place->sharedProblem;
      // Puts the problem in the form of passedOver: the path below the root, then the system's
      // text if an error number is set, else the reason. The link case takes the first way and
      // gives "Not a directory", the writable ones the second.
      EXPECT_EQ(fs::path(why.path).lexically_relative(root.path()).string() + ": " +
                    (why.error != 0 ? std::strerror(why.error) : why.reason),
                c.passedOver);
    }
    // The case is recognised by its label, so a changed label has to be changed here too.
    EXPECT_EQ(place->groupShared, std::string(c.what) == "a group-shared slid");
    if (fs::exists(root / "elsewhere")) {
      EXPECT_TRUE(fs::is_empty(root / "elsewhere"));
    }
  }
}

// A root that is a file: the shared directory can never be made.
void unusableRoot(const zutest::TempRoot& root) {
  // An ordinary file stands where the root directory should be, so making anything below it fails
  // with "Not a directory". That holds for root as well, whom a mode alone would not stop.
  std::ofstream(root / "blocker") << "x";
  setenv("ZU_RT_ROOT", (root / "blocker").c_str(), 1);
}

TEST(CachePlace, ThisUsersOwnPlace) {
  REQUIRE_ROOT();
  {
    SCOPED_TRACE("runtime directory not private: the temporary directory");
    Environment environment;
    zutest::TempRoot root;
    unusableRoot(root);
    const fs::path runtime = root.makeDirectory("run");
    // Mode 0750: read and search permission for the group is already enough to pass the runtime
    // directory over, without any write permission.
    fs::permissions(runtime, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    const fs::path temp = privateDirectory(root, "tmp");
    setenv("TMPDIR", temp.c_str(), 1);
    PlaceProblem problem;
    const SharedMemPlace* place = zuslid::sharedMemPlace(problem);
    ASSERT_NE(place, nullptr) << problem.path << ": " << problem.reason;
    // The user's number is part of the name, so users who share a temporary directory do not meet
    // in the same place.
    const fs::path own = temp / ("zuVarnok-" + std::to_string(::geteuid()));
    EXPECT_EQ(fs::path(place->path).parent_path(), own);
    // Both levels are checked, the directory named after the user and the place inside it. Each
    // must be 0700.
    EXPECT_EQ(fs::status(own).permissions(), fs::perms::owner_all);
    EXPECT_EQ(fs::status(place->path).permissions(), fs::perms::owner_all);
  }
  // Someone else took the name in the temporary directory, which no longer
  // denies this user a place: one in their cache directory instead (before,
  // there was no place at all), unless someone took that name as well.
  for (const bool cacheTaken : {false, true}) {
    SCOPED_TRACE(cacheTaken ? "the cache directory's name taken too" : "the temporary directory's name taken");
    Environment environment;
    zutest::TempRoot root;
    unusableRoot(root);
    // XDG_RUNTIME_DIR stays unset in these cases, so the temporary directory is tried and then the
    // cache directory.
    const fs::path temp = root.makeDirectory("tmp");
    setenv("TMPDIR", temp.c_str(), 1);
    const fs::path cache = root.makeDirectory("cache");
    setenv("XDG_CACHE_HOME", cache.c_str(), 1);
    const fs::path squatted = temp / ("zuVarnok-" + std::to_string(::geteuid()));
    for (const fs::path& taken : {squatted, cache / "zuVarnok"}) {
      // The name in the temporary directory is taken in both passes, the one in the cache
      // directory only in the second.
      if (taken != squatted && !cacheTaken) continue;
      fs::create_directory(taken);
      // Only the owner is wrong: the directory is empty and keeps the mode it was created with.
      ASSERT_EQ(::chown(taken.c_str(), kStranger, kStranger), 0);
    }
    PlaceProblem problem;
    const SharedMemPlace* place = zuslid::sharedMemPlace(problem);
    if (!cacheTaken) {
      ASSERT_NE(place, nullptr) << problem.path << ": " << problem.reason;
      EXPECT_EQ(fs::path(place->path).parent_path(), cache / "zuVarnok");
      EXPECT_EQ(fs::status(cache / "zuVarnok").permissions(), fs::perms::owner_all);
      EXPECT_EQ(fs::status(place->path).permissions(), fs::perms::owner_all);
      // The pass that finds a place ends here; what follows is for the one where both names are
      // taken.
      continue;
    }
    EXPECT_EQ(place, nullptr);
    // The path is that of the cache directory, the last place tried, and the text first gives its
    // reason, then the temporary directory's, then the shared one's. The error number is 0 because
    // ownership is no failed system call.
    EXPECT_EQ(problem.path, (cache / "zuVarnok").string());
    EXPECT_EQ(problem.error, 0);
    EXPECT_EQ(problem.reason, "owned by uid 4321, not by this user; nor " + squatted.string() +
                                  ": owned by uid 4321, not by this user; the shared directory " +
                                  (root / "blocker").string() + " cannot be used either: Not a directory");
  }
}

TEST(CachePlace, ANamedDirectoryIsUsedOrRefusedWithoutFallback) {
  Environment environment;
  zutest::TempRoot root;
  // The directory does not exist yet. It is used as the place itself, with no level added below
  // it, unlike the user's own places above.
  setenv("ZUVARNOK_CACHE_DIR", (root / "mine").c_str(), 1);
  PlaceProblem problem;
  const SharedMemPlace* place = zuslid::sharedMemPlace(problem);
  ASSERT_NE(place, nullptr) << problem.path << ": " << problem.reason;
  EXPECT_EQ(place->path, (root / "mine").string());
  EXPECT_EQ(place->kind, zuslid::PlaceKind::kConfigured);
  // With a directory named, the shared one must not even be created.
  EXPECT_FALSE(fs::exists(root / "Shared Memory"));

  zutest::TempRoot other;
  fs::create_directory(other / "open");
  fs::permissions(other / "open", fs::perms::all);
  setenv("ZUVARNOK_CACHE_DIR", (other / "open").c_str(), 1);
  // The same kind of directory that made the shared place fall back is final here: null comes
  // back, and the problem names the configured path.
  EXPECT_EQ(zuslid::sharedMemPlace(problem), nullptr);
  EXPECT_EQ(problem.path, (other / "open").string());
  EXPECT_EQ(problem.reason, "writable by every user");
}

// A file of the place: made with the place's mode whatever the umask, or
// refused with the reason when it cannot be trusted.
TEST(CachePlace, FilesAreMadeWithTheirModeOrRefused) {
  REQUIRE_ROOT();
  Environment environment;
  zutest::TempRoot root;
  fs::create_directories(root / "Shared Memory/slid");
  const fs::path slid = root / "Shared Memory/slid";
  ASSERT_EQ(::chown(slid.c_str(), 0, kGroup), 0);
  // The mode of the group-shared place. Files made in it should be 0660 and belong to kGroup,
  // although the process runs as root.
  ASSERT_EQ(::chmod(slid.c_str(), 02770), 0);
  PlaceProblem problem;
  const SharedMemPlace* place = zuslid::sharedMemPlace(problem);
  ASSERT_NE(place, nullptr);
  ASSERT_TRUE(place->groupShared);

  // A mask of 077 would cut 0660 down to 0600, and a mask of 0 takes nothing away. Both must end
  // at 0660, so the mode cannot rest on the creating call alone.
  for (const mode_t mask : {mode_t{077}, mode_t{0}}) {
    SCOPED_TRACE(mask);
    const mode_t before = ::umask(mask);
    // The mask is written in decimal, giving fresh63 and fresh0, so each pass makes a new file and
    // does not open the one before.
    const std::string name = "fresh" + std::to_string(mask);
    // The umask belongs to the whole process and is put back right after this call, before an
    // ASSERT could leave the test.
    const zufile::Descriptor file = zuslid::openCacheFile(*place, name.c_str(), problem);
    ::umask(before);
    ASSERT_TRUE(file) << problem.reason;
    struct stat info {};
    ASSERT_EQ(::stat((slid / name).c_str(), &info), 0);
    // The mask keeps the permission and special bits and drops the file type, so a stray set-ID
    // bit would show as well.
    EXPECT_EQ(info.st_mode & 07777, 0660u);
    EXPECT_EQ(info.st_gid, kGroup);
  }

  // The target of the link and the hard link below. Its content is read again at the end, to show
  // that a refused open neither emptied nor wrote it.
  std::ofstream(root / "victim") << "precious";
  // Each case plants something under the name before it is opened. The error is the system's
  // number, or 0 where the finding is a rule of the cache and only the reason tells it. A link
  // gives both, a directory only the number.
  const struct {
    const char* what;
    std::function<void(const fs::path&)> plant;
    int error;
    const char* reason;
  } refused[] = {
      {"a link", [&](const fs::path& at) { fs::create_symlink(root / "victim", at); }, ELOOP, "a symbolic link"},
      {"a dangling link", [&](const fs::path& at) { fs::create_symlink(root / "nothing", at); }, ELOOP,
       "a symbolic link"},
      {"a FIFO", [](const fs::path& at) { zutest::makeFifo(at); }, 0, "not a regular file"},
      {"a directory", [](const fs::path& at) { fs::create_directory(at); }, EISDIR, ""},
      {"a hard link", [&](const fs::path& at) { fs::create_hard_link(root / "victim", at); }, 0,
       "the file has other names (hard links)"},
      {"writable by all",
       [](const fs::path& at) {
         std::ofstream(at) << "";
         fs::permissions(at, fs::perms::all);
       },
       0, "writable by users outside its owner and group"},
      {"writable by another group",
       [](const fs::path& at) {
         std::ofstream(at) << "";
         // The owner and the mode 0660 match a file of this place, so the group, one above the
         // directory's, is the only difference.
         ASSERT_EQ(::chown(at.c_str(), 0, kGroup + 1), 0);
         ASSERT_EQ(::chmod(at.c_str(), 0660), 0);
       },
       0, "writable by a group other than the directory's"},
      {"a stranger's",
       [](const fs::path& at) {
         std::ofstream(at) << "";
         ASSERT_EQ(::chown(at.c_str(), kStranger, kStranger), 0);
         // With mode 0600 nobody but the owner can write, so the refusal comes from the owner and
         // group and not from the mode.
         ASSERT_EQ(::chmod(at.c_str(), 0600), 0);
       },
       0, "owned by uid 4321 outside the directory's group"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.what);
    // The label is part of the file name, so the cases do not disturb each other in the shared
    // directory.
    const std::string name = std::string("planted ") + c.what;
    c.plant(slid / name);
    const zufile::Descriptor file = zuslid::openCacheFile(*place, name.c_str(), problem);
    EXPECT_FALSE(file);
    // The problem is reused from the calls before, so the path, number and reason must all be set
    // anew on each refusal.
    EXPECT_EQ(problem.path, (slid / name).string());
    EXPECT_EQ(problem.error, c.error);
    EXPECT_EQ(problem.reason, c.reason);
  }
  std::ifstream in(root / "victim");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "precious");
  // The dangling link's target must not have come into being, as it would if an open that creates
  // files followed the link.
  EXPECT_FALSE(fs::exists(root / "nothing"));
}

}  // namespace
