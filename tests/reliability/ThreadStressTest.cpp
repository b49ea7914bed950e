// SPDX-License-Identifier: MIT
// Many threads at once on one installation, for a bounded time: opening
// both kinds of session, reading every attribute, asking currency, closing
// their own sessions and sessions other threads are reading, asking for the
// error texts, while another thread rewrites the description files so that
// change notifications keep arriving. Every value read is the fixture's,
// every handle closes exactly once, the stored error stays the first one.
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "ReliabilityRoots.h"
#include "zuVarnok.h"

namespace {

using namespace reliability;

constexpr ViInt32 kTextAttributes[] = {0, 1, 2, 3, 4, 5, 6};
constexpr ViInt32 kNumberAttributes[] = {10, 11, 12, 13, 14, 15, 16, 17, 18, 20};
constexpr int kWorkers = 8;

// ZU_STRESS_SECONDS bounds each test's time (default 3).
std::chrono::milliseconds duration() {
  const char* given = std::getenv("ZU_STRESS_SECONDS");
  const double seconds = given != nullptr ? std::atof(given) : 3.0;
  return std::chrono::milliseconds(static_cast<long>((seconds > 0 ? seconds : 3.0) * 1000));
}

// One attribute's result as text: "status value".
std::string readAttribute(ViSession handle, ViInt32 index, ViInt32 attribute, bool text) {
  if (text) {
    char buffer[256] = {};
    const ViStatus status = zuVarnok_GetInstalledDeviceAttributeViString(handle, index, attribute, sizeof buffer, buffer);
    return std::to_string(status) + " " + buffer;
  }
  ViInt32 value = 0;
  const ViStatus status = zuVarnok_GetInstalledDeviceAttributeViInt32(handle, index, attribute, &value);
  return std::to_string(status) + " " + std::to_string(value);
}

// Every attribute of every device, in a fixed order.
using Listing = std::vector<std::string>;

Listing readAll(ViSession handle, ViInt32 count) {
  Listing out;
  for (ViInt32 index = 0; index < count; ++index) {
    for (const ViInt32 attribute : kTextAttributes) out.push_back(readAttribute(handle, index, attribute, true));
    for (const ViInt32 attribute : kNumberAttributes) out.push_back(readAttribute(handle, index, attribute, false));
  }
  return out;
}

size_t positionOf(ViInt32 index, ViInt32 attribute) {
  size_t at = static_cast<size_t>(index) * (std::size(kTextAttributes) + std::size(kNumberAttributes));
  for (const ViInt32 text : kTextAttributes) {
    if (text == attribute) return at;
    ++at;
  }
  for (const ViInt32 number : kNumberAttributes) {
    if (number == attribute) return at;
    ++at;
  }
  return at;
}

struct Expected {
  ViInt32 count = 0;
  Listing listing;
};

// The handles of sessions some thread opened and left for others to read
// and close; a slot holds a handle and its kind in one word, 0 when empty.
class SharedHandles {
 public:
  void put(ViSession handle, bool installed) {
    const uint64_t entry = (uint64_t{handle} << 1) | (installed ? 1 : 0);
    for (auto& slot : slots_) {
      uint64_t empty = 0;
      if (slot.compare_exchange_strong(empty, entry)) return;
    }
    closeOwn(handle);
  }
  // Some handle and whether its session is an installed one; it may be
  // closed by the time it is used.
  std::pair<ViSession, bool> peek(unsigned which) const {
    const uint64_t entry = slots_[which % slots_.size()].load();
    return {static_cast<ViSession>(entry >> 1), (entry & 1) != 0};
  }
  // Takes a handle out: whoever takes it closes it.
  ViSession take(unsigned which) { return static_cast<ViSession>(slots_[which % slots_.size()].exchange(0) >> 1); }

  // Counts the closes of each handle that succeeded.
  void closeOwn(ViSession handle) {
    const ViStatus status = zuVarnok_CloseInstalledDevicesSession(handle);
    std::lock_guard guard(mutex_);
    closes_[handle] += status == 0 ? 1 : 0;
    if (status != 0) failedCloses_.push_back(handle);
  }
  void opened(ViSession handle) {
    std::lock_guard guard(mutex_);
    ++opens_[handle];
  }
  void closeEverything() {
    for (unsigned i = 0; i < slots_.size(); ++i) {
      if (const ViSession handle = take(i); handle != 0) closeOwn(handle);
    }
  }
  // Findings about the handles: issued once, closed once.
  std::string findings() {
    std::lock_guard guard(mutex_);
    std::string out;
    for (const auto& [handle, count] : opens_) {
      if (count != 1) out += "handle " + std::to_string(handle) + " issued " + std::to_string(count) + " times\n";
      if (closes_[handle] != 1) {
        out += "handle " + std::to_string(handle) + " closed " + std::to_string(closes_[handle]) + " times\n";
      }
    }
    for (const ViSession handle : failedCloses_) out += "closing its own handle " + std::to_string(handle) + " failed\n";
    return out;
  }
  size_t handles() {
    std::lock_guard guard(mutex_);
    return opens_.size();
  }

 private:
  std::array<std::atomic<uint64_t>, 16> slots_{};
  std::mutex mutex_;
  std::map<ViSession, int> opens_;
  std::map<ViSession, int> closes_;
  std::vector<ViSession> failedCloses_;
};

// Writes every description file anew, each replaced in one step (written
// aside, then renamed), so readers see the old file or the new one.
void rewriteDescriptions(const Root& root, int generation) {
  const auto replace = [&](const std::string& relative, const std::string& text) {
    const std::filesystem::path file = root.path() / relative;
    const std::filesystem::path aside = file.string() + ".new";
    std::ofstream(aside, std::ios::binary) << text << "# generation " << generation << "\n";
    std::filesystem::rename(aside, file);
  };
  replace("system/zusysapi/devices/dmm1.ini", kSamplexDevice);
  replace("system/zusysapi/devices/dmm3.ini", kSystemApiDevice);
  replace("system/zuicfq32/devices.ini", kDaqDevices);
}

class ThreadStress : public ::testing::Test {
 protected:
  void SetUp() override {
    writeEverySource(root_);
    use(root_);
    installed_ = expect(true);
    supported_ = expect(false);
    // The first failure of the process, which every later text describes.
    ViInt32 value = 0;
    ASSERT_EQ(zuVarnok_GetInstalledDeviceAttributeViInt32(0, 0, 14, &value), ZUVARNOK_ERROR_INVALID_SESSION);
    firstErrorText_ = errorText();
    ASSERT_NE(firstErrorText_.find("-250200"), std::string::npos) << firstErrorText_;
  }

  Expected expect(bool installed) {
    ViSession handle = 0;
    Expected out;
    const ViStatus status = installed ? zuVarnok_OpenInstalledDevicesSession("dmm", &handle, &out.count)
                                      : zuVarnok_OpenSupportedDevicesSession("dmm", &handle, &out.count);
    EXPECT_EQ(status, 0);
    out.listing = readAll(handle, out.count);
    EXPECT_EQ(zuVarnok_CloseInstalledDevicesSession(handle), 0);
    return out;
  }

  static std::string errorText() {
    std::vector<char> buffer(64 * 1024);
    const ViStatus status = zuVarnok_GetExtendedErrorInfo(static_cast<ViInt32>(buffer.size()), buffer.data());
    return std::to_string(status) + " " + buffer.data();
  }

  Root root_;
  Expected installed_;
  Expected supported_;
  std::string firstErrorText_;
};

TEST_F(ThreadStress, EightThreadsShareSessionsWhileTheDescriptionsChange) {
  // The fixture itself, independently of the library's first answer.
  ASSERT_EQ(installed_.count, 3);
  EXPECT_EQ(installed_.listing[positionOf(0, 0)], "0 DAQ::1");
  EXPECT_EQ(installed_.listing[positionOf(1, 0)], "0 DMM1");
  EXPECT_EQ(installed_.listing[positionOf(1, 5)], "0 {6F1C2A10-3B4D-4E5F-8A9B-0C1D2E3F4A51}");
  EXPECT_EQ(installed_.listing[positionOf(1, 13)], "0 13");
  EXPECT_EQ(installed_.listing[positionOf(2, 0)], "0 DMM3");
  EXPECT_EQ(installed_.listing[positionOf(2, 12)], "0 3");
  ASSERT_EQ(supported_.count, 3);
  EXPECT_EQ(supported_.listing[positionOf(0, 1)], "0 Model-100");

  ViSession before = 0;
  ViInt32 count = 0;
  ASSERT_EQ(zuVarnok_OpenInstalledDevicesSession("dmm", &before, &count), 0);

  SharedHandles shared;
  std::atomic<bool> stop{false};
  std::atomic<uint64_t> calls{0};
  std::mutex findingsLock;
  std::vector<std::string> findings;
  const auto finding = [&](const std::string& what) {
    std::lock_guard guard(findingsLock);
    if (findings.size() < 20) findings.push_back(what);
  };

  std::atomic<int> generations{0};
  std::thread rewriter([&] {
    while (!stop.load()) {
      rewriteDescriptions(root_, ++generations);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });

  const auto work = [&](unsigned seed) {
    std::mt19937 random(seed);
    uint64_t made = 0;
    while (!stop.load()) {
      switch (random() % 8) {
        case 0:
        case 1: {  // open either kind, read all, ask currency, keep it for others or close it
          const bool installed = random() % 2 == 0;
          ViSession handle = 0;
          ViInt32 got = 0;
          const ViStatus status = installed ? zuVarnok_OpenInstalledDevicesSession("dmm", &handle, &got)
                                            : zuVarnok_OpenSupportedDevicesSession("dmm", &handle, &got);
          ++made;
          if (status != 0 || handle == 0) {
            finding("open gave " + std::to_string(status) + " handle " + std::to_string(handle));
            break;
          }
          shared.opened(handle);
          const Expected& want = installed ? installed_ : supported_;
          if (got != want.count) finding("count " + std::to_string(got));
          if (readAll(handle, got) != want.listing) finding("a listing differs from the fixture's");
          made += want.listing.size();
          ViBoolean current = 7;
          if (zuVarnok_IsConfigurationCurrent(handle, &current) != 0 || current > 1) finding("currency failed");
          ++made;
          if (random() % 2 == 0) {
            shared.put(handle, installed);
          } else {
            shared.closeOwn(handle);
            ++made;
          }
          break;
        }
        case 2:
        case 3: {  // read a session another thread may close meanwhile
          const auto [handle, installed] = shared.peek(random());
          if (handle == 0) break;
          const Expected& want = installed ? installed_ : supported_;
          const auto index = static_cast<ViInt32>(random() % static_cast<unsigned>(want.count));
          const bool text = random() % 2 == 0;
          const ViInt32 attribute = text ? kTextAttributes[random() % std::size(kTextAttributes)]
                                         : kNumberAttributes[random() % std::size(kNumberAttributes)];
          const std::string got = readAttribute(handle, index, attribute, text);
          ++made;
          if (got != want.listing[positionOf(index, attribute)] && got.rfind("-250200 ", 0) != 0) {
            finding("read " + got + " of handle " + std::to_string(handle));
          }
          break;
        }
        case 4: {  // close a session others are reading
          if (const ViSession handle = shared.take(random()); handle != 0) {
            shared.closeOwn(handle);
            ++made;
          }
          break;
        }
        case 5: {  // a handle closed already, or never issued
          const ViStatus status = zuVarnok_CloseInstalledDevicesSession(0);
          ++made;
          if (status != ZUVARNOK_ERROR_INVALID_SESSION) finding("closing handle 0 gave " + std::to_string(status));
          break;
        }
        case 6: {  // the stored error stays the first one
          ViInt32 value = 0;
          if (zuVarnok_GetInstalledDeviceAttributeViInt32(before, 99, 14, &value) != ZUVARNOK_ERROR_INDEX_OUT_OF_RANGE) {
            finding("an index out of range was not refused");
          }
          const std::string text = errorText();
          made += 2;
          if (text != firstErrorText_) finding("the stored error changed: " + text.substr(0, 80));
          break;
        }
        case 7: {  // a _Wirebench failure describes itself into the buffer
          char buffer[4096] = {};
          ViInt32 value = 0;
          const ViStatus status =
              zuVarnok_GetInstalledDeviceAttributeViInt32_Wirebench(before, 99, 14, &value, sizeof buffer, buffer);
          ++made;
          if (status != ZUVARNOK_ERROR_INDEX_OUT_OF_RANGE || std::string(buffer).find("-250202") == std::string::npos) {
            finding("the _Wirebench failure gave " + std::to_string(status) + ": " + std::string(buffer).substr(0, 80));
          }
          break;
        }
      }
    }
    calls += made;
  };

  const auto started = std::chrono::steady_clock::now();
  std::vector<std::thread> workers;
  for (int i = 0; i < kWorkers; ++i) workers.emplace_back(work, 1000u + static_cast<unsigned>(i));
  std::this_thread::sleep_for(duration());
  stop = true;
  for (std::thread& worker : workers) worker.join();
  rewriter.join();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  shared.closeEverything();

  for (const std::string& what : findings) ADD_FAILURE() << what;
  EXPECT_EQ(shared.findings(), "");
  EXPECT_EQ(errorText(), firstErrorText_);
  EXPECT_GT(shared.handles(), 0u);

  // The rewrites were noticed: the session opened before them is not current.
  bool stale = false;
  for (int i = 0; i < 200 && !stale; ++i) {
    ViBoolean current = 1;
    ASSERT_EQ(zuVarnok_IsConfigurationCurrent(before, &current), 0);
    stale = current == 0;
    if (!stale) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_TRUE(stale);
  EXPECT_EQ(zuVarnok_CloseInstalledDevicesSession(before), 0);
  std::printf("reliability figure: threads %d x %.1f s, %llu calls, %zu sessions, %d rewrites\n", kWorkers, seconds,
              static_cast<unsigned long long>(calls.load()), shared.handles(), generations.load());
}

}  // namespace
