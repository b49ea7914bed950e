// SPDX-License-Identifier: MIT
// The service loader over real libraries: a complete one, one that lacks
// an entry point, one that is another service, a file that is no library
// and a path where nothing is; and the rule of binding once.
#include <gtest/gtest.h>

#include <filesystem>
#include <latch>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "support/TempRoot.h"
#include "zuslid/ServiceLoader.h"

namespace {

namespace fs = std::filesystem;
using zuslid::ServiceBinding;
using zuslid::ServiceLoader;
using State = ServiceBinding::State;

constexpr const char* kQueryLibrary = ZU_BUILD_LIB_DIR "/libzuicfq32.so";
constexpr const char* kSystemLibrary = ZU_BUILD_LIB_DIR "/libzusysapi.so";
constexpr const char* kNoGetDeviceLibrary = ZU_CFQ_NOGETDEVICE_LIBRARY;
constexpr const char* kLibrarySource = "zuapal/quarks/library";

const std::vector<std::string> kNineEntryPoints{
    "CfqGetCurrentConfiguration", "CfqIsCurrentConfigCurrent", "CfqDestroy",
    "CfqGetDevice",               "CfqGetObject",              "CfqGetU32Attrib",
    "CfqGetCStringAttrib",        "CfqGetDeviceNumber",        "CfqGetDevices"};

// The query library's table that looks again for a library it could not load.
const zuslid::ServiceTable kLookingAgain{"zuicfq32", zuslid::kConfigurationQueryService.required,
                                         zuslid::kConfigurationQueryService.optional, true};

struct BindCase {
  const char* name;
  const char* library;  // null: a file in the case's folder that is no library; "": no file
  State state;
  std::vector<std::string> missing;
  std::string reason;  // a part of it
  uint32_t failureLine;  // 0: no failure
};

void PrintTo(const BindCase& c, std::ostream* out) { *out << c.name; }

class ServiceBind : public ::testing::TestWithParam<BindCase> {};

TEST_P(ServiceBind, KeepsTheFileTheReasonAndTheEntriesMissing) {
  const BindCase& c = GetParam();
  zutest::TempRoot folder;
  std::string file = c.library != nullptr ? c.library : folder.write("libzuicfq32.so", "not a library\n").string();
  if (file.empty()) file = (folder / "libzuicfq32.so").string();
  ServiceLoader loader(zuslid::kConfigurationQueryService, file);
  const ServiceLoader::Attempt attempt = loader.bind();
  ASSERT_NE(attempt.binding, nullptr);
  const ServiceBinding& binding = *attempt.binding;
  EXPECT_TRUE(attempt.fresh);
  EXPECT_EQ(binding.state, c.state);
  EXPECT_EQ(binding.file, file);
  EXPECT_EQ(binding.missing, c.missing);
  EXPECT_NE(binding.reason.find(c.reason), std::string::npos) << binding.reason;
  EXPECT_EQ(binding.failure.isError(), c.failureLine != 0);
  if (c.failureLine != 0) {
    EXPECT_EQ(binding.failure.code, -52005);
    EXPECT_STREQ(binding.failure.file, kLibrarySource);
    EXPECT_EQ(binding.failure.line, c.failureLine);
  }
  if (binding.bound()) {
    ASSERT_EQ(binding.entries.size(), kNineEntryPoints.size() + 1);
    for (void* entry : binding.entries) EXPECT_NE(entry, nullptr);
  } else {
    // Nothing of a library that is not bound can be called.
    for (void* entry : binding.entries) EXPECT_EQ(entry, nullptr);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Libraries, ServiceBind,
    ::testing::Values(BindCase{"Complete", kQueryLibrary, State::kBound, {}, "", 0},
                      BindCase{"WithoutOneEntry", kNoGetDeviceLibrary, State::kEntryMissing, {"CfqGetDevice"},
                               "the library has no entry point CfqGetDevice", 37},
                      // Another service under the name: every entry is named, the
                      // platform record keeps the first lookup's failure.
                      BindCase{"AnotherService", kSystemLibrary, State::kEntryMissing, kNineEntryPoints,
                               "the library has no entry points CfqGetCurrentConfiguration, CfqIsCurrentConfigCurrent, "
                               "CfqDestroy",
                               37},
                      BindCase{"NoLibrary", nullptr, State::kNotLoadable, {}, "libzuicfq32.so", 24},
                      BindCase{"NoFile", "", State::kNotLoadable, {}, "cannot open shared object file", 24}),
    [](const auto& info) { return std::string(info.param.name); });

// Puts the query library where the loader looks, as a new file.
void install(const fs::path& at) { fs::copy_file(kQueryLibrary, at, fs::copy_options::overwrite_existing); }

TEST(ServiceBindOnce, AnOutcomeIsKeptButAnUnloadableLibraryIsLookedForAgainWhenTheTableSaysSo) {
  for (const bool looksAgain : {false, true}) {
    SCOPED_TRACE(looksAgain ? "looks again" : "binds once");
    zutest::TempRoot folder;
    const fs::path file = folder / "libzuicfq32.so";
    ServiceLoader loader(looksAgain ? kLookingAgain : zuslid::kConfigurationQueryService, file.string());
    const ServiceLoader::Attempt first = loader.bind();
    EXPECT_EQ(first.binding->state, State::kNotLoadable);
    install(file);
    const ServiceLoader::Attempt second = loader.bind();
    EXPECT_EQ(second.fresh, looksAgain);
    EXPECT_EQ(second.binding->bound(), looksAgain);
    if (!looksAgain) {
      EXPECT_EQ(second.binding, first.binding);
    }
    // Bound or not, this stays now: a bound library is never looked up again.
    fs::remove(file);
    const ServiceLoader::Attempt third = loader.bind();
    EXPECT_FALSE(third.fresh);
    EXPECT_EQ(third.binding, second.binding);
  }
}

TEST(ServiceBindOnce, AMissingEntryIsNotLookedUpAgain) {
  ServiceLoader loader(kLookingAgain, kNoGetDeviceLibrary);
  const ServiceLoader::Attempt first = loader.bind();
  ASSERT_EQ(first.binding->state, State::kEntryMissing);
  const ServiceLoader::Attempt second = loader.bind();
  EXPECT_FALSE(second.fresh);
  EXPECT_EQ(second.binding, first.binding);
}

TEST(ServiceBindOnce, ThreadsBindingAtOnceShareOneAttempt) {
  ServiceLoader loader(zuslid::kConfigurationQueryService, kQueryLibrary);
  constexpr int kThreads = 8;
  std::vector<ServiceLoader::Attempt> attempts(kThreads);
  std::latch start(kThreads);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] {
      start.arrive_and_wait();
      attempts[i] = loader.bind();
    });
  }
  for (std::thread& thread : threads) thread.join();
  int fresh = 0;
  for (const ServiceLoader::Attempt& attempt : attempts) {
    fresh += attempt.fresh ? 1 : 0;
    EXPECT_EQ(attempt.binding, attempts.front().binding);
  }
  EXPECT_EQ(fresh, 1);
  EXPECT_TRUE(attempts.front().binding->bound());
}

}  // namespace
