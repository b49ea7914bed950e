// SPDX-License-Identifier: MIT
#pragma once
// Running part of a test as an ordinary user. The suite runs as root (here
// and in CI); a forked child gives up root for the user. Before anything is
// asked of the user, the test checks that the user can reach what the
// child needs (the libraries the library loads at run time, the root, the
// programs it runs): a clone below a directory that user cannot enter (a
// 0700 home) would otherwise fail with "Permission denied" for reasons that
// are not the test's.
#include <grp.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "support/ChildProcess.h"

namespace zutest {

struct OrdinaryUser {
  uid_t uid;
  gid_t gid;
};

// In a forked child: gives up root for good. False, with why, when it cannot.
inline bool becomeUser(const OrdinaryUser& user, std::string& why) {
  if (::setgroups(0, nullptr) != 0 || ::setgid(user.gid) != 0 || ::setuid(user.uid) != 0) {
    why = "cannot become user " + std::to_string(user.uid) + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

// "" when the user may read and enter each directory (and read each file)
// of places, else which one they cannot reach and why: the reason to skip.
inline std::string unreachableFor(const OrdinaryUser& user, const std::vector<std::filesystem::path>& places) {
  if (::geteuid() != 0) return "needs root to take another user's id";
  const ChildEnd end = runInChild(
      [&](std::string& report) {
        if (!becomeUser(user, report)) return 1;
        for (const auto& place : places) {
          const bool directory = std::filesystem::is_directory(place);
          if (::access(place.c_str(), directory ? R_OK | X_OK : R_OK) != 0) {
            report = "user " + std::to_string(user.uid) + " cannot reach " + place.string() + " (" +
                     std::strerror(errno) + "); put the clone where that user can read it";
            return 1;
          }
        }
        return 0;
      },
      30);
  if (end.succeeded()) return "";
  return end.report.empty() ? "cannot check what user " + std::to_string(user.uid) + " may reach: " + end.describe()
                            : end.report;
}

}  // namespace zutest
