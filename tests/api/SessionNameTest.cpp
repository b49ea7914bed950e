// SPDX-License-Identifier: MIT
// Session names: version-4 UUID texts, never the same twice in a process,
// on any thread, nor in a forked child and its parent (a child that went on
// from its parent's key and count would name its first session as the
// parent names its next).
#include "session/SessionName.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/ChildProcess.h"

namespace {

bool isVersion4Uuid(const std::string& name) {
  static const std::regex form("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
  return std::regex_match(name, form);
}

// The names a forked child makes, read back by the parent.
std::vector<std::string> namesOfAChild(int count) {
  const zutest::ChildEnd end = zutest::runInChild([count](std::string& report) {
    for (int i = 0; i < count; ++i) report += zuvarnok::freshSessionName() + "\n";
    return 0;
  });
  EXPECT_TRUE(end.succeeded()) << end.describe();
  std::vector<std::string> names;
  for (size_t at = 0, next; (next = end.report.find('\n', at)) != std::string::npos; at = next + 1)
    names.push_back(end.report.substr(at, next - at));
  return names;
}

TEST(SessionNames, AreVersion4UuidsNeverTheSameOnAnyThreadNorAcrossAFork) {
  std::vector<std::vector<std::string>> made(4);
  std::vector<std::thread> threads;
  for (auto& names : made)
    threads.emplace_back([&names] {
      for (int i = 0; i < 500; ++i) names.push_back(zuvarnok::freshSessionName());
    });
  for (std::thread& thread : threads) thread.join();
  const std::vector<std::string> child = namesOfAChild(200);
  ASSERT_EQ(child.size(), 200u);
  made.push_back(child);
  std::vector<std::string> after;
  for (int i = 0; i < 200; ++i) after.push_back(zuvarnok::freshSessionName());
  made.push_back(after);
  // A second child: the first had its own key, this one takes another.
  made.push_back(namesOfAChild(200));

  std::set<std::string> seen;
  size_t total = 0;
  for (const auto& names : made) {
    for (const std::string& name : names) {
      EXPECT_TRUE(isVersion4Uuid(name)) << name;
      seen.insert(name);
      ++total;
    }
  }
  EXPECT_EQ(seen.size(), total);
}

}  // namespace
