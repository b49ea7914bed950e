// SPDX-License-Identifier: MIT
// Several processes on one root share one numbering.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Identities.h"
#include "support/TempRoot.h"

// Checks that processes sharing one root agree on device numbers, also after the files behind the
// numbering are removed. spawnHelper starts a helper process with identities as its arguments, and
// collect reads back the numbers it prints, then reaps it. Helpers find the root through the
// environment handed to them, so the TempRoot must exist before they start. The tests compare
// those numbers with lookups made in this process, which looks up g1 and k7 before any helper
// runs.
extern char** environ;

namespace {

// spawnHelper leaves pid at -1 when the pipe or the spawn fails, so callers check pid before
// calling collect.
struct Helper {
  pid_t pid = -1;
  FILE* output = nullptr;
};

Helper spawnHelper(const std::vector<std::string>& identities) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
  std::vector<char*> argv{const_cast<char*>(ZU_DEVICE_HELPER)};
  for (const std::string& identity : identities) argv.push_back(const_cast<char*>(identity.c_str()));
  argv.push_back(nullptr);
  Helper helper;
  if (posix_spawn(&helper.pid, ZU_DEVICE_HELPER, &actions, nullptr, argv.data(), environ) != 0) {
    helper.pid = -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  // The parent must drop its write end, or fgets in collect would never see end of file after the
  // helper exits.
  close(pipeEnds[1]);
  helper.output = fdopen(pipeEnds[0], "r");
  return helper;
}

// Reads "<identity>=<number>" lines until the helper ends.
std::map<std::string, uint32_t> collect(Helper& helper, int& exitStatus) {
  std::map<std::string, uint32_t> numbers;
  char line[128];
  while (helper.output != nullptr && std::fgets(line, sizeof line, helper.output) != nullptr) {
    std::string text(line);
    const size_t equals = text.find('=');
    if (equals != std::string::npos) {
      // stoul stops at the newline that fgets keeps in the line.
      numbers[text.substr(0, equals)] = static_cast<uint32_t>(std::stoul(text.substr(equals + 1)));
    }
  }
  if (helper.output != nullptr) std::fclose(helper.output);
  // Reaping comes after reading to the end: a helper blocked on a full pipe would never exit.
  waitpid(helper.pid, &exitStatus, 0);
  return numbers;
}

TEST(DeviceManagementProcesses, OneNumberingOnOneRoot) {
  zutest::TempRoot root;
  zuerr::Status status;
  // This process holds the block while the others run.
  ASSERT_EQ(zutest::numberOf("g1", status), 1u);
  ASSERT_EQ(zutest::numberOf("k7", status), 2u);

  const std::vector<std::vector<std::string>> orders = {
      {"l1.2.3", "g1", "k7", "g2", "k9", "g5"},
      {"k9", "g2", "l1.2.3", "k7", "g1", "g6"},
      {"g2", "k7", "l4.5.6", "g1", "g5", "g6"},
      {"l4.5.6", "k9", "g1", "g6", "l1.2.3"},
  };
  // All helpers are started before the first is read, so their lookups can overlap and compete for
  // the numbers after 2.
  std::vector<Helper> helpers;
  for (const auto& order : orders) {
    helpers.push_back(spawnHelper(order));
    ASSERT_GT(helpers.back().pid, 0);
  }
  std::vector<std::map<std::string, uint32_t>> results;
  for (Helper& helper : helpers) {
    int exitStatus = -1;
    results.push_back(collect(helper, exitStatus));
    EXPECT_TRUE(WIFEXITED(exitStatus) && WEXITSTATUS(exitStatus) == 0);
  }

  // By now the helpers have seen all eight identities between them, so these lookups should find
  // numbers rather than give new ones.
  std::map<std::string, uint32_t> mine;
  for (const char* identity : {"g1", "k7", "g2", "k9", "g5", "g6", "l1.2.3", "l4.5.6"}) {
    mine[identity] = zutest::numberOf(identity, status);
  }
  EXPECT_EQ(status.code, 0);
  EXPECT_EQ(mine["g1"], 1u);
  EXPECT_EQ(mine["k7"], 2u);
  std::set<uint32_t> distinct;
  for (const auto& [identity, number] : mine) distinct.insert(number);
  // g1 and k7 hold 1 and 2; which of the other six gets which of 3 to 8 depends on the race, so
  // only the whole set is fixed.
  EXPECT_EQ(distinct, (std::set<uint32_t>{1, 2, 3, 4, 5, 6, 7, 8}));
  for (size_t i = 0; i < results.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(results[i].size(), orders[i].size());
    for (const auto& [identity, number] : results[i]) EXPECT_EQ(number, mine[identity]) << identity;
  }
}

// What this process writes to standard error while `body` runs.
std::string standardErrorOf(const std::function<void()>& body) {
  std::FILE* capture = std::tmpfile();
  // Redirecting the descriptor, not the stream, also catches output written straight to it; saved
  // keeps the old target.
  const int saved = dup(STDERR_FILENO);
  dup2(fileno(capture), STDERR_FILENO);
  body();
  dup2(saved, STDERR_FILENO);
  close(saved);
  std::string text;
  std::rewind(capture);
  for (int c; (c = std::fgetc(capture)) != EOF;) text += static_cast<char>(c);
  std::fclose(capture);
  return text;
}

// Files removed while this process holds the numbering (a cleaner of old
// files, a user tidying up): its next lookup finds what it holds gone from
// the paths, makes the files again from its copy and says so, so that a
// process joining afterwards continues the numbering instead of giving
// number 1 to another device.
TEST(DeviceManagementProcesses, FilesRemovedUnderAHolderAreMadeAgainFromItsCopy) {
  zutest::TempRoot root;
  const std::filesystem::path slid = root / "Shared Memory/slid";
  zuerr::Status status;
  ASSERT_EQ(zutest::numberOf("g1", status), 1u);
  ASSERT_EQ(zutest::numberOf("k7", status), 2u);
  // The cases run in order on one root and build on each other: the first gives g2 number 3, the
  // second g3 number 4, the third k9 number 5.
  const struct {
    const char* what;
    std::function<void()> remove;
    std::vector<std::string> newcomer;
    std::map<std::string, uint32_t> expected;
  } cases[] = {
      {"the two files",
       [&] {
         std::filesystem::remove(slid / "zuVarnok_DevMgmtMutex");
         std::filesystem::remove(slid / "zuVarnok_DevMgmtSharedMem");
       },
       {"g2", "k7"},
       {{"g2", 3}, {"k7", 2}}},
      {"the block alone", [&] { std::filesystem::remove(slid / "zuVarnok_DevMgmtSharedMem"); }, {"g1", "g3"},
       {{"g1", 1}, {"g3", 4}}},
      {"the whole directory", [&] { std::filesystem::remove_all(root / "Shared Memory"); }, {"k9", "g2"},
       {{"k9", 5}, {"g2", 3}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.remove();
    zuerr::Status lookup;
    // This lookup must come before the helper starts, since it is what puts the files back.
    const std::string said = standardErrorOf([&] { EXPECT_EQ(zutest::numberOf("g1", lookup), 1u); });
    EXPECT_EQ(lookup.code, 0) << lookup.contextText();
    EXPECT_NE(said.find("made it again from this process's copy"), std::string::npos) << said;
    // The helper is a new process with no copy of its own, so its numbers can only come from the
    // restored files.
    Helper helper = spawnHelper(c.newcomer);
    ASSERT_GT(helper.pid, 0);
    int exitStatus = -1;
    EXPECT_EQ(collect(helper, exitStatus), c.expected);
    EXPECT_TRUE(WIFEXITED(exitStatus) && WEXITSTATUS(exitStatus) == 0);
    // The holder sees what the newcomer numbered (and so keeps it in its copy).
    for (const auto& [identity, number] : c.expected) EXPECT_EQ(zutest::numberOf(identity.c_str(), status), number);
  }
  EXPECT_EQ(zutest::numberOf("k9", status), 5u);
  EXPECT_EQ(zutest::numberOf("g3", status), 4u);
}

}  // namespace
