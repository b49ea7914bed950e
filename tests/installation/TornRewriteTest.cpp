// SPDX-License-Identifier: MIT
// A description file rewritten in place (truncated, then written in two
// pieces, as editors and cp do) while sessions are opened: every session
// lists the whole reference result, or the service says on standard error
// that it skipped the file; never a list with a torn value and status 0.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "sysapi/InstalledSession.h"
#include "sysapi/SysApiRoot.h"

namespace {

namespace fs = std::filesystem;

// What a listing says of each device: the values a torn file would change.
std::vector<std::string> listing(const zutest::InstalledSession& session) {
  std::vector<std::string> devices;
  for (ViInt32 i = 0; i < session.count; ++i) {
    devices.push_back(session.text(i, ZUVARNOK_ATTR_DEVICE_NAME) + " " +
                      session.text(i, ZUVARNOK_ATTR_SERIAL_NUMBER) + " slot " +
                      std::to_string(session.number(i, ZUVARNOK_ATTR_SLOT)) + " socket " +
                      std::to_string(session.number(i, ZUVARNOK_ATTR_SOCKET)));
  }
  return devices;
}

// Standard error into a file for the object's life, so that each open's
// lines can be read after it.
class CapturedErrors {
 public:
  explicit CapturedErrors(const fs::path& file) : file_(file) {
    std::fflush(stderr);
    saved_ = ::dup(STDERR_FILENO);
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0600);
    ::dup2(fd, STDERR_FILENO);
    ::close(fd);
  }
  ~CapturedErrors() {
    std::fflush(stderr);
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
  }
  // What was written since the last call.
  std::string fresh() {
    std::ifstream in(file_, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(read_));
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    read_ += text.size();
    return text;
  }

 private:
  fs::path file_;
  int saved_ = -1;
  size_t read_ = 0;
};

TEST(TornRewrite, ASessionHasTheWholeListOrSaysWhichFileItSkipped) {
  zutest::SysApiRoot root;
  root.device("dmm1", zutest::pxiDevice());
  root.device("dmm3", zutest::with(zutest::pxiDevice(), {{"expert", "exampleExpert"},
                                                         {"product_id", "0x2B0"},
                                                         {"guid", ""},
                                                         {"alias", "DMM3"},
                                                         {"serial_number", "02B0C0DE"},
                                                         {"slot", "5"},
                                                         {"socket_number", "15"}}));
  const fs::path rewritten = root / "system/zusysapi/devices/dmm1.ini";
  std::string text;
  {
    std::ifstream in(rewritten, std::ios::binary);
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::vector<std::string> reference;
  {
    const zutest::InstalledSession session;
    ASSERT_EQ(session.status, 0);
    reference = listing(session);
    ASSERT_EQ(reference.size(), 2u);
  }

  // The file's last value cut in two: a reader between the two writes
  // would see socket 1 where the file says 13.
  const size_t cut = text.size() - 2;
  std::atomic<bool> stop{false};
  std::atomic<int> started{0};
  std::atomic<int> rewrites{0};
  // A writer held up between its two writes longer than a reader waits for
  // a file to be quiet leaves a shorter file that is, for that while, all
  // there is to read; such rewrites are noted so that what a session read
  // during one is not taken for a fault.
  using Clock = std::chrono::steady_clock;
  constexpr auto kQuiet = std::chrono::milliseconds(5);
  std::mutex slowLock;
  std::vector<std::pair<Clock::time_point, Clock::time_point>> slowRewrites;
  std::thread writer([&] {
    while (!stop.load()) {
      ++started;  // before the start is taken, so a session closed after it waits for it
      const auto start = Clock::now();
      const int fd = ::open(rewritten.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
      if (fd < 0) break;
      const bool whole = ::write(fd, text.data(), cut) == static_cast<ssize_t>(cut) &&
                         ::write(fd, text.data() + cut, text.size() - cut) == static_cast<ssize_t>(text.size() - cut);
      ::close(fd);
      if (!whole) break;
      const auto end = Clock::now();
      if (end - start >= kQuiet) {
        const std::lock_guard lock(slowLock);
        slowRewrites.emplace_back(start, end);
      }
      ++rewrites;
    }
  });
  // A rewrite that began before the session closed is noted only when it
  // ends, so it is waited for (bounded: the writer stops on a failure).
  const auto duringSlowRewrite = [&](Clock::time_point from, Clock::time_point to, int startedBefore) {
    const auto deadline = Clock::now() + std::chrono::seconds(2);
    while (rewrites.load() < startedBefore && Clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const std::lock_guard lock(slowLock);
    for (const auto& [start, end] : slowRewrites)
      if (start <= to && from <= end) return true;
    return false;
  };

  std::vector<std::string> findings;
  int whole = 0;
  int skipped = 0;
  int heldUp = 0;
  {
    CapturedErrors errors(root / "stderr.txt");
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < until && findings.size() < 3) {
      const auto opened = Clock::now();
      const zutest::InstalledSession session;
      const auto closed = Clock::now();
      const int startedBefore = started.load();
      const std::vector<std::string> got = session.status == 0 ? listing(session) : std::vector<std::string>{};
      const std::string said = errors.fresh();
      if (session.status == 0 && got == reference) {
        ++whole;
      } else if (said.find(rewritten.string()) != std::string::npos &&
                 said.find("description skipped") != std::string::npos) {
        ++skipped;
      } else if (duringSlowRewrite(opened, closed, startedBefore)) {
        ++heldUp;
      } else {
        std::string list;
        for (const std::string& device : got) list += "[" + device + "] ";
        findings.push_back("status " + std::to_string(session.status) + ", " + list + "with '" + said + "'");
      }
    }
  }
  stop.store(true);
  writer.join();
  EXPECT_EQ(findings, std::vector<std::string>{}) << rewrites.load() << " rewrites";
  EXPECT_GT(rewrites.load(), 0);
  std::printf("torn rewrites: %d rewrites, %d whole sessions, %d with the file skipped, %d during a writer held up\n",
              rewrites.load(), whole, skipped, heldUp);
}

}  // namespace
