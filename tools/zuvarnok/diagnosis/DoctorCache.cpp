// SPDX-License-Identifier: MIT
// The doctor's check of where this user's device numbers are kept. The
// place comes from the library's own resolution, in the form that makes
// nothing below the root: a directory the first session would make is
// reported as such, not made (made by the doctor, as root say, it would
// defeat the group set-up of docs/multi-user.md).
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "diagnosis/Doctor.h"
#include "diagnosis/RootLayout.h"
#include "api/ListerInterface.h"
#include "platform/WaitLimit.h"

namespace zucli {

namespace {

// Tells where this user's device numbers are kept and, if not in the shared directory, why.
// checkDeviceCache tests the wait limit, asks the library to inspect the place, and turns the
// place or problem it gets into findings. The helpers read owner, group and mode to explain a
// refusal, and work out whether the first session could make a missing directory. The order of
// cases matters: directories that can still be made return early as notes, before a missing place
// counts as an error.
std::string groupName(gid_t group) {
  const struct group* entry = ::getgrgid(group);
  return entry != nullptr ? entry->gr_name : std::to_string(group);
}

// The entry lies in storage the next lookup may reuse, so the name is copied into the result. A
// user without an entry is shown by number.
std::string ownerName(uid_t user) {
  const struct passwd* entry = ::getpwuid(user);
  return entry != nullptr ? entry->pw_name : std::to_string(user);
}

// The groups the kernel checks this process's access by.
bool inGroup(gid_t group) {
  // Tested separately, because getgroups need not include the effective group.
  if (::getegid() == group) return true;
  // A size of 0 asks only for the count. Should the second call fail it returns -1, and the loop
  // doesn't run.
  const int count = ::getgroups(0, nullptr);
  std::vector<gid_t> groups(count > 0 ? count : 0);
  const int got = ::getgroups(static_cast<int>(groups.size()), groups.data());
  for (int i = 0; i < got; ++i) {
    if (groups[i] == group) return true;
  }
  return false;
}

bool readOnlyRoot() {
  struct statvfs info {};
  // A failed statvfs counts as not read-only, leaving the caller to name the original error.
  return ::statvfs(rootDirectory().c_str(), &info) == 0 && (info.f_flag & ST_RDONLY) != 0;
}

std::string modeOf(mode_t mode) {
  char text[8];
  // The mask keeps the permission, setuid, setgid and sticky bits and drops the file type, so a
  // directory's 042770 prints as "2770".
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
  return text;
}

struct Explanation {
  std::string why;
  std::string todo;
};

const char* const kShareTodo =
    "to share them, let a group of the users own it (mode 2770, see docs/multi-user.md) and add this user to the "
    "group";

// Why the library passed over the shared directory, in the user's terms:
// a read-only root, a group this user is not in, a directory not writable
// or not trusted.
Explanation whyNotShared(const zuslid::PlaceProblem& problem, const std::string& shared) {
  // The path is named only when the trouble lies elsewhere than in the shared directory itself,
  // such as in a parent.
  const std::string at = problem.path == shared ? "" : problem.path + ": ";
  // Comes before the plain ENOENT case: on a read-only root a missing directory can't be made, so
  // the file system is the cause worth naming.
  if (problem.error == EROFS || (problem.error == ENOENT && readOnlyRoot())) {
    return {"the root is on a read-only file system",
            "to share them, make the root writable, or name a directory the users share in ZUVARNOK_CACHE_DIR"};
  }
  // No system error was involved, so the reason is all there is to tell.
  if (problem.error == 0) {
    return {at + "not trusted (" + problem.reason + ")",
            "make it belong to root or the root's owner, and not writable by every user"};
  }
  if (problem.error == ENOENT) {
    return {at + "missing, and this user cannot make it", kShareTodo};
  }
  struct stat info {};
  // Owner, group and mode explain a refusal only if stat can read them; otherwise the general
  // message at the end is used.
  if ((problem.error == EACCES || problem.error == EPERM) && ::stat(problem.path.c_str(), &info) == 0) {
    const std::string group = groupName(info.st_gid);
    const std::string facts = "owner " + ownerName(info.st_uid) + ", group " + group + ", mode " + modeOf(info.st_mode);
    // Joining the group helps only if the group may write. With mode 2770 an outsider is told to
    // join; with 0755 joining would change nothing, so the advice is to change the ownership and
    // mode.
    if ((info.st_mode & S_IWGRP) != 0 && !inGroup(info.st_gid)) {
      return {at + "this user is not in its group " + group + " (" + facts + ")",
              "to share them, add this user to group " + group + " (usermod -aG " + group + " " +
                  ownerName(::geteuid()) + ") and log in again"};
    }
    return {at + "not writable by this user (" + facts + ")", kShareTodo};
  }
  std::string why = at + std::strerror(problem.error);
  if (!problem.reason.empty()) why += " (" + problem.reason + ")";
  return {why, kShareTodo};
}

std::string sharedBy(const zuslid::SharedMemPlace& place) {
  return place.groupShared ? ", shared by its group " + groupName(place.group)
                           : ", writable by this user (no group shares it)";
}

// The nearest existing directory above path: what the first session makes
// the missing ones in.
std::string existingAncestor(std::string path) {
  struct stat info {};
  // Each failed stat, whatever its cause, drops the last component: with only "/srv" present,
  // "/srv/zu/cache" becomes "/srv/zu", then "/srv". The length test ends the loop at "/".
  while (path.size() > 1 && ::stat(path.c_str(), &info) != 0) {
    const size_t slash = path.find_last_of('/');
    path = slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
  }
  return path;
}

// A shared directory that is missing but that this user could make: the
// first installed-devices session makes it, owned by whoever runs it.
bool firstSessionMakes(const zuslid::PlaceProblem& problem, const std::string& shared) {
  // The missing place has to be the shared directory or a leading part of its path, such as
  // "/srv/zu" for "/srv/zu/cache"; another error isn't cured by making directories.
  if (problem.error != ENOENT || shared.compare(0, problem.path.size(), problem.path) != 0) return false;
  // Making an entry in a directory takes both write and search permission on it.
  return ::access(existingAncestor(shared).c_str(), W_OK | X_OK) == 0;
}

// A note, not a warning, so a fresh installation doesn't fail the doctor for a directory that is
// made on first use.
void reportMissingShared(const std::string& shared, Findings& findings) {
  findings.note(shared,
                "does not exist yet: the first installed-devices session makes it, owned by " +
                    ownerName(::geteuid()) + " with this user's umask, and the users who can write there share "
                    "the device numbers",
                "for several users, make it now for their group (mode 2770, see docs/multi-user.md)");
}

}  // namespace

void checkDeviceCache(Findings& findings) {
  // Doesn't return, so a bad wait limit and a bad cache place are both reported in one run.
  if (!zuwait::limitMilliseconds()) {
    const char* value = std::getenv(zuwait::kVariable);
    findings.error(zuwait::kVariable,
                   std::string("'") + (value != nullptr ? value : "") +
                       "' is no whole number of milliseconds from 1 to " + std::to_string(zuwait::kMaxMilliseconds) +
                       ", so installed-devices sessions fail with -52005",
                   "set it to such a number, or unset it for " + std::to_string(zuwait::kDefaultMilliseconds));
  }
  const std::string shared = deviceCacheDirectory();
  zuslid::PlaceProblem problem;
  std::optional<zuslid::SharedMemPlace> inspected = zuVarnokInternal_ListerInterface()->inspectDeviceCachePlace(problem);
  // Only the description of the place is needed, so the open descriptor is closed here, ahead of
  // the early returns. Its number must not be used afterwards.
  if (inspected && inspected->directory >= 0) ::close(inspected->directory);
  // Points into inspected and is null when no place was found; it is valid as long as inspected
  // is.
  const zuslid::SharedMemPlace* place = inspected ? &*inspected : nullptr;
  if (place == nullptr && !problem.setting.empty()) {
    findings.error(problem.setting, "'" + problem.path + "' is not an absolute path, so installed-devices sessions fail with -52005",
                   "set it to an absolute path, or unset it for the shared directory");
    return;
  }
  // Has to precede the general error below: a configured directory that is missing is harmless if
  // this user can write in its nearest existing ancestor.
  if (place == nullptr && problem.error == ENOENT && std::getenv("ZUVARNOK_CACHE_DIR") != nullptr &&
      ::access(existingAncestor(problem.path).c_str(), W_OK | X_OK) == 0) {
    findings.note(problem.path, "the directory ZUVARNOK_CACHE_DIR names does not exist yet: the first session makes it");
    return;
  }
  // The user's own directory was chosen only because the shared one is missing. As the first
  // session will make that one, it is reported in place of the fallback.
  if (place != nullptr && place->kind == zuslid::PlaceKind::kOwn && firstSessionMakes(place->sharedProblem, shared)) {
    reportMissingShared(shared, findings);
    return;
  }
  if (place == nullptr) {
    std::string what = "no usable device cache directory (";
    // With a system error and a reason the text reads "(Permission denied; reason)"; without an
    // error the reason stands alone.
    what += problem.error != 0 ? std::strerror(problem.error) : problem.reason;
    if (problem.error != 0 && !problem.reason.empty()) what += "; " + problem.reason;
    what += "), so installed-devices sessions fail";
    findings.error(problem.path, what, "give this user write access to " + shared +
                                           " (through the group that owns it), a private runtime directory or a cache directory of their own"
                                           " ($XDG_CACHE_HOME or ~/.cache)");
    return;
  }
  // A place exists from here on. Numbers kept for one user alone still work, so that case is a
  // note and leaves the exit status at success.
  switch (place->kind) {
    case zuslid::PlaceKind::kConfigured:
      findings.ok(place->path, "device cache directory named by ZUVARNOK_CACHE_DIR" + sharedBy(*place));
      break;
    case zuslid::PlaceKind::kOwn: {
      const Explanation explanation = whyNotShared(place->sharedProblem, shared);
      findings.note(place->path,
                    "device numbers of this user alone: the shared directory " + shared +
                        " cannot be used: " + explanation.why,
                    explanation.todo);
      break;
    }
    case zuslid::PlaceKind::kShared:
      findings.ok(place->path, "device cache directory" + sharedBy(*place));
      break;
  }
}

}  // namespace zucli
