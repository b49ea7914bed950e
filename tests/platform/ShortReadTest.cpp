// SPDX-License-Identifier: MIT
// A file truncated and written again within one tick of the file clock
// shows the same status after a read as before it, though the read met it
// between the two: the read then brings fewer bytes than the status says.
// The program's own read() plays that writer, cutting one read short.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <string>

#include "../reliability/NextDefinition.h"
#include "platform/SafeFile.h"
#include "support/TempRoot.h"

namespace {

// The inode whose next read is cut to half of what it asks for, then
// meets the end of the file; 0 when none is.
std::atomic<ino_t> gCutInode{0};

}  // namespace

extern "C" ssize_t read(int fd, void* buffer, size_t size) {
  static std::atomic<ZU_PLAIN_POINTER(read)> next{nullptr};
  const auto real = fault::nextDefinition(next, "read");
  const ino_t cut = gCutInode.load();
  struct stat info {};
  if (cut != 0 && ::fstat(fd, &info) == 0 && info.st_ino == cut) {
    static thread_local bool ended = false;
    if (ended) {
      ended = false;
      gCutInode.store(0);
      return 0;
    }
    ended = true;
    return real(fd, buffer, size / 2);
  }
  return real(fd, buffer, size);
}

namespace {

namespace fs = std::filesystem;

struct Case {
  const char* what;
  bool writtenNow;        // else its times lie long in the past
  const char* expected;   // what the read gives
};

TEST(ShortRead, AFileWrittenAMomentAgoIsReadAgainWhenLessThanItsSizeCame) {
  const Case cases[] = {
      // The same status before and after, but half the bytes: read again.
      {"written now", true, "0123456789abcdef0123456789abcdef\n"},
      // Not written lately: the kernel's attribute files say a size their
      // text does not have, so what came is what there is.
      {"written long ago", false, "0123456789abcdef0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    zutest::TempRoot root;
    const fs::path file = root / "devices.ini";
    std::ofstream(file, std::ios::binary) << "0123456789abcdef0123456789abcdef\n";
    if (!c.writtenNow) {
      const struct timespec past[2] = {{1000000000, 0}, {1000000000, 0}};
      ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), past, 0), 0);
    }
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    gCutInode.store(info.st_ino);
    std::string text;
    zufile::Problem problem;
    EXPECT_TRUE(zufile::readRegularFile(file.c_str(), zufile::kConfigurationFileLimit, text, problem))
        << problem.describe();
    gCutInode.store(0);
    EXPECT_EQ(text, c.expected);
  }
}

}  // namespace
