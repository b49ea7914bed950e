// SPDX-License-Identifier: MIT
// The two environment variables of the device-number cache as a user sets
// them: a value the cache cannot work with fails the open with -52005 and
// a description naming the variable, never a silent default.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "installation/DeviceNumbers.h"
#include "support/ChildProcess.h"
#include "sysapi/SysApiRoot.h"

namespace {

constexpr ViStatus kInvalidParameter = -52005;

struct CacheRoot : zutest::SysApiRoot {
  CacheRoot() { device("pxi", zutest::pxiDevice()); }
};

struct Case {
  const char* variable;
  const char* value;  // nullptr: unset
  bool refused;
};

// An open in a process of its own with the variable set as the case says.
void expectCase(const Case& c, const std::string& valueText) {
  SCOPED_TRACE(std::string(c.variable) + "=" + valueText);
  CacheRoot root;
  const zutest::ChildEnd end = zutest::runInChild([&](std::string& report) {
    if (c.value != nullptr) {
      setenv(c.variable, c.value, 1);
    } else {
      unsetenv(c.variable);
    }
    const zutest::Listing listing = zutest::listDeviceNumbers();
    report = listing.describe();
    if (!c.refused) return listing.status == 0 && listing.numbers == std::vector<ViInt32>{1} ? 0 : 1;
    // The variable with its value, and what it accepts.
    const bool named = listing.errorText.find(std::string(c.variable) + "=" + c.value) != std::string::npos &&
                       listing.errorText.find("Reason: " + std::string(c.variable) + " must be") != std::string::npos;
    return listing.status == kInvalidParameter && named ? 0 : 1;
  });
  EXPECT_TRUE(end.succeeded()) << end.describe();
}

TEST(CacheSettings, TheLockWaitIsAPlainNumberOfMillisecondsFrom1To3600000) {
  constexpr const char* kWait = "ZUVARNOK_LOCK_WAIT_MS";
  const Case cases[] = {
      {kWait, nullptr, false}, {kWait, "1", false},      {kWait, "3600000", false}, {kWait, "0250", false},
      {kWait, "0", true},      {kWait, "-1", true},      {kWait, "abc", true},      {kWait, "100abc", true},
      {kWait, "1e3", true},    {kWait, "", true},        {kWait, " 100", true},     {kWait, "+100", true},
      {kWait, "3600001", true}, {kWait, "99999999999", true},
  };
  for (const Case& c : cases) expectCase(c, c.value != nullptr ? c.value : "(unset)");
}

TEST(CacheSettings, TheCacheDirectoryIsAnAbsolutePath) {
  constexpr const char* kDir = "ZUVARNOK_CACHE_DIR";
  zutest::TempRoot named;
  const std::string absolute = (named / "numbers").string();
  const Case cases[] = {
      {kDir, nullptr, false}, {kDir, absolute.c_str(), false}, {kDir, "numbers", true},
      {kDir, "./numbers", true}, {kDir, "", true},
  };
  for (const Case& c : cases) expectCase(c, c.value != nullptr ? c.value : "(unset)");
}

}  // namespace
