// SPDX-License-Identifier: MIT
// What an open does to each description file: the experts' question and
// the devices' question of one open share one listing, a file that no
// earlier reading kept is read without a look at it first, and one kept
// from an earlier open is only looked at. The program's own openat() and
// fstatat() count the calls that name a description file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstring>
#include <string>
#include <thread>

#include "../reliability/NextDefinition.h"
#include "sysapi/InstalledSession.h"
#include "sysapi/SysApiRoot.h"

namespace {

std::atomic<int> gOpens{0};
std::atomic<int> gLooks{0};

// The test's files are "described-N.ini".
bool described(const char* name) {
  if (name == nullptr) return false;
  const char* base = std::strrchr(name, '/');
  return std::strncmp(base != nullptr ? base + 1 : name, "described-", 10) == 0;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int openat(int directory, const char* name, int flags, ...) {
  static std::atomic<ZU_PLAIN_POINTER(openat)> next{nullptr};
  const auto real = fault::nextDefinition(next, "openat");
  mode_t mode = 0;
  if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
    va_list arguments;
    va_start(arguments, flags);
    mode = static_cast<mode_t>(va_arg(arguments, int));
    va_end(arguments);
  }
  if (described(name)) ++gOpens;
  return real(directory, name, flags, mode);
}

extern "C" __attribute__((visibility("default"))) int fstatat(int directory, const char* name, struct stat* info, int flags) {
  static std::atomic<ZU_PLAIN_POINTER(fstatat)> next{nullptr};
  const auto real = fault::nextDefinition(next, "fstatat");
  if (described(name)) ++gLooks;
  return real(directory, name, info, flags);
}

namespace {

struct Calls {
  int opens;
  int looks;
  bool operator==(const Calls&) const = default;
};

void PrintTo(const Calls& calls, std::ostream* out) {
  *out << calls.opens << " opens, " << calls.looks << " looks";
}

Calls countedOpen(ViInt32 devices) {
  gOpens = 0;
  gLooks = 0;
  const zutest::InstalledSession session;
  EXPECT_EQ(session.status, 0);
  EXPECT_EQ(session.count, devices);
  return Calls{gOpens.load(), gLooks.load()};
}

TEST(DescriptionReads, AnOpenReadsEachFileOnceAndALaterOneOnlyLooksAtIt) {
  constexpr int kFiles = 5;
  zutest::SysApiRoot root;
  for (int i = 0; i < kFiles; ++i) {
    root.device("described-" + std::to_string(i),
                zutest::with(zutest::pxiDevice(), {{"guid", ""}, {"socket_number", std::to_string(i)}}));
  }
  // Older than the two seconds after which a reading keeps a file.
  std::this_thread::sleep_for(std::chrono::milliseconds(2100));

  EXPECT_EQ(countedOpen(kFiles), (Calls{kFiles, 0}));
  EXPECT_EQ(countedOpen(kFiles), (Calls{0, kFiles}));
  // A file changed since is read again, with the look it was known by as
  // its status before the read.
  root.device("described-0", zutest::with(zutest::pxiDevice(), {{"guid", ""}, {"name", "Changed"}}));
  EXPECT_EQ(countedOpen(kFiles), (Calls{1, kFiles}));
}

}  // namespace
