// SPDX-License-Identifier: MIT
// Reading a file by its entry in an open directory, with the status it was
// listed with taken as its status before the read, or with only the
// listing's word that it is a regular file: whatever took the file's place
// or changed it since the listing, the read gives one whole version of a
// regular file, with that version's status, or refuses it.
#include "platform/SafeFile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "support/TempRoot.h"

namespace {

namespace fs = std::filesystem;

void write(const fs::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

// Times well in the past, so that the read does not wait for the file to
// be quiet; a later version gets a later second.
void age(const fs::path& file, time_t second = 1000000000) {
  const struct timespec past[2] = {{second, 0}, {second, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), past, 0), 0);
}

// Written again in place, and left alone for long since.
void rewrite(const fs::path& file, const std::string& text) {
  write(file, text);
  age(file, 1000000001);
}

struct Case {
  const char* name;
  // What happens to the file between its listing and its read.
  std::function<void(const fs::path&)> meanwhile;
  bool read;
  std::string content;
  bool notRegular;
};

TEST(SafeFile, AFileReadWithItsListedStatusIsOneVersionOfWhatIsThereAtTheRead) {
  const Case cases[] = {
      {"unchanged", [](const fs::path&) {}, true, "listed version\n", false},
      {"rewritten in place, longer", [](const fs::path& file) { rewrite(file, "a longer version, written later\n"); },
       true, "a longer version, written later\n", false},
      {"rewritten in place, as long", [](const fs::path& file) { rewrite(file, "LISTED VERSION\n"); }, true,
       "LISTED VERSION\n", false},
      {"replaced by a rename",
       [](const fs::path& file) {
         rewrite(file.string() + ".new", "renamed over\n");
         fs::rename(file.string() + ".new", file);
       },
       true, "renamed over\n", false},
      {"a FIFO in its place",
       [](const fs::path& file) {
         fs::remove(file);
         ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
       },
       false, "", true},
      {"a directory in its place",
       [](const fs::path& file) {
         fs::remove(file);
         fs::create_directory(file);
       },
       false, "", true},
      {"gone", [](const fs::path& file) { fs::remove(file); }, false, "", false},
  };
  for (const bool withStatus : {true, false})
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (withStatus ? ", listed with its status" : ", listed as a regular file"));
    zutest::TempRoot root;
    const fs::path file = root / "device.ini";
    write(file, "listed version\n");
    age(file);
    struct stat listed {};
    ASSERT_EQ(::stat(file.c_str(), &listed), 0);
    // Its change time more than a moment before the read, so that a read
    // without a look before may take it as one version.
    if (!withStatus) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    c.meanwhile(file);
    const zufile::Descriptor directory(::open(root.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    ASSERT_TRUE(directory);

    std::string out;
    zufile::Problem problem;
    struct stat info {};
    const zufile::FileAt at = withStatus ? zufile::FileAt{directory.get(), "device.ini", &listed}
                                         : zufile::FileAt{directory.get(), "device.ini", nullptr, true};
    const bool read = zufile::readRegularFile(at, zufile::kConfigurationFileLimit, out, problem, &info);
    EXPECT_EQ(read, c.read) << problem.describe();
    EXPECT_EQ(out, c.content);
    EXPECT_EQ(problem.notRegular, c.notRegular);
    if (!read) continue;
    struct stat now {};
    ASSERT_EQ(::stat(file.c_str(), &now), 0);
    EXPECT_EQ(info.st_ino, now.st_ino);
    EXPECT_EQ(info.st_size, now.st_size);
    EXPECT_EQ(info.st_mtim.tv_nsec, now.st_mtim.tv_nsec);
  }
}

}  // namespace
