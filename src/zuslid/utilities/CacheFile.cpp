// SPDX-License-Identifier: MIT
#include "zuslid/utilities/CacheFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "zuerr/Codes.h"
#include "zuerr/Failure.h"
#include "zuslid/utilities/FileLock.h"

namespace zuslid {

namespace {

using zufile::Descriptor;

// Opens or creates the files that processes share, checks each through its descriptor, and turns
// failures into status records. openCacheFile tries a plain open, goes to createFile when the name
// is missing, and tries again when another process created it first; the result must pass the
// checks in trusted before the caller gets it. These steps fill a PlaceProblem, which
// recordUnusableFile later reports. Lock timeouts are reported separately, with the wait limit
// and, where it can be found, the holding process.
constexpr int kOpenFlags = O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
// One attempt is an open and, if the name is missing, a creation. More are needed because a file
// that made the creation fail may be gone again before the next open.
constexpr int kCreateAttempts = 4;

bool fail(PlaceProblem& problem, const std::string& path, int error, std::string reason = {}) {
  // The last member, the setting, stays empty, so recordUnusableFile reports a file and not an
  // environment variable.
  problem = {path, error, std::move(reason), {}};
  return false;
}

// The mode the place gives its files, set after the open so that no umask
// takes the group's access away.
bool makeOwn(int file, const SharedMemPlace& place, const std::string& path, PlaceProblem& problem) {
  // The group is changed while the mode is still at most 0600; the other way round, 0660 would
  // briefly admit the creator's own group. An owner of -1 leaves the owner unchanged.
  if (place.groupShared && ::fchown(file, static_cast<uid_t>(-1), place.group) != 0) {
    return fail(problem, path, errno, "cannot give the file to the directory's group");
  }
  if (::fchmod(file, place.groupShared ? 0660 : 0600) != 0) return fail(problem, path, errno);
  return true;
}

// Looks at the open descriptor, so a swap at the path cannot change what was examined. Error 0 in
// the problem means a rule refused the file, not a failed call. The caller reuses info for the
// identity.
bool trusted(int file, const SharedMemPlace& place, const std::string& path, PlaceProblem& problem,
             struct stat& info) {
  if (::fstat(file, &info) != 0) return fail(problem, path, errno);
  if (!S_ISREG(info.st_mode)) return fail(problem, path, 0, "not a regular file");
  // With a second name, locks and writes here would also reach whoever uses the file under that
  // name. A count of 0, a file unlinked since the open, is refused as well.
  if (info.st_nlink != 1) return fail(problem, path, 0, "the file has other names (hard links)");
  if ((info.st_mode & S_IWOTH) != 0) {
    return fail(problem, path, 0, "writable by users outside its owner and group");
  }
  // Group write is accepted for the place's group only: in a place of group 200, a file of group
  // 100 passes with mode 0640 but not with 0660.
  if ((info.st_mode & S_IWGRP) != 0 && info.st_gid != place.group) {
    return fail(problem, path, 0, "writable by a group other than the directory's");
  }
  const uid_t owner = info.st_uid;
  // In a group-shared place any member may have created the file first, so there the file's group
  // can stand in for a known owner.
  const bool ownerTrusted = owner == 0 || owner == ::geteuid() || owner == place.installationOwner ||
                            (place.groupShared && info.st_gid == place.group);
  if (!ownerTrusted) {
    return fail(problem, path, 0, "owned by uid " + std::to_string(owner) + " outside the directory's group");
  }
  return true;
}

// A new file with its final owner and mode before anyone can open it: made
// unnamed (O_TMPFILE) and then linked under its name. Where the file system
// cannot do that, made under its name with O_EXCL and set up at once.
// `exists`: another process made it first.
Descriptor createFile(const SharedMemPlace& place, const char* name, const std::string& path,
                      bool& exists, PlaceProblem& problem) {
  exists = false;
  // O_EXCL is left out because with O_TMPFILE it would forbid linking the file under a name later.
  Descriptor file(zufile::openAtRetrying(place.directory, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
  if (file) {
    if (!makeOwn(file.get(), place, path, problem)) return {};
    const std::string self = "/proc/self/fd/" + std::to_string(file.get());
    // linkat does not replace an existing name, so of several processes creating at once one
    // succeeds and the others get EEXIST. AT_SYMLINK_FOLLOW makes it link the open file behind the
    // /proc entry, not the entry itself.
    if (::linkat(AT_FDCWD, self.c_str(), place.directory, name, AT_SYMLINK_FOLLOW) == 0) return file;
    if (errno == EEXIST) {
      exists = true;
      return {};
    }
    if (errno != ENOENT) {  // ENOENT: no /proc
      fail(problem, path, errno);
      return {};
    }
  } else if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
    // The three errors excepted above are answers of a kernel or file system without O_TMPFILE and
    // lead to the creation by name below; others end the attempt.
    fail(problem, path, errno);
    return {};
  }
  // O_EXCL ensures that makeOwn changes only a file created here, not one that another process put
  // there.
  file = Descriptor(zufile::openAtRetrying(place.directory, name, kOpenFlags | O_CREAT | O_EXCL, 0600));
  if (!file) {
    // When the name was taken, problem is left alone, since the caller opens that file instead of
    // failing.
    exists = errno == EEXIST;
    if (!exists) fail(problem, path, errno);
    return {};
  }
  if (!makeOwn(file.get(), place, path, problem)) return {};
  return file;
}

}  // namespace

Descriptor openCacheFile(const SharedMemPlace& place, const char* name, PlaceProblem& problem,
                         FileIdentity* identity) {
  const std::string path = place.path + "/" + name;
  Descriptor file;
  // If another process creates the file between the failed open and createFile, the first round
  // ends with exists set and the second opens that file.
  for (int attempt = 0; !file && attempt < kCreateAttempts; ++attempt) {
    file = Descriptor(zufile::openAtRetrying(place.directory, name, kOpenFlags));
    if (file) break;
    if (errno != ENOENT) {
      fail(problem, path, errno, errno == ELOOP ? "a symbolic link" : "");
      return {};
    }
    bool exists = false;
    file = createFile(place, name, path, exists, problem);
    if (!file && !exists) return {};
  }
  if (!file) {
    // Reached when each round found the name missing and then taken, so something keeps removing
    // the file.
    fail(problem, path, ENOENT);
    return {};
  }
  struct stat info {};
  // Files just created go through the same checks as those found.
  if (!trusted(file.get(), place, path, problem, info)) return {};
  if (identity != nullptr) *identity = FileIdentity{info.st_dev, info.st_ino, true};
  // O_NONBLOCK kept the open from hanging on a special file; now that the file is known to be
  // regular, the flag is cleared without touching the others.
  const int flags = ::fcntl(file.get(), F_GETFL);
  if (flags < 0 || ::fcntl(file.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
    fail(problem, path, errno);
    return {};
  }
  return file;
}

FileIdentity identityOf(int file) {
  struct stat info {};
  if (::fstat(file, &info) != 0) return {};
  return FileIdentity{info.st_dev, info.st_ino, true};
}

int checkStillAtPath(int file, const FileIdentity& held, const std::string& path, struct stat* there) {
  FileIdentity identity = held;
  if (!identity.known) {
    identity = identityOf(file);
    // This errno is still the one fstat left in identityOf.
    if (!identity.known) return errno;
  }
  struct stat atPath {};
  struct stat& found = there != nullptr ? *there : atPath;
  // lstat, so that a symbolic link put at the path counts as a replacement even if it leads to the
  // held file. A missing name or parent directory means the same to the caller: ESTALE.
  if (::lstat(path.c_str(), &found) != 0) return errno == ENOENT || errno == ENOTDIR ? ESTALE : errno;
  // The same inode: its link count is the held file's.
  const bool same = found.st_nlink == 1 && identity.device == found.st_dev && identity.inode == found.st_ino;
  // A second hard link gives ESTALE too, even though device and inode match.
  return same ? 0 : ESTALE;
}

// A null time array sets both access and modification time to now. The result is dropped, so a
// failure does not stop the caller.
void touch(int file) { ::futimens(file, nullptr); }

void recordUnusableFile(const char* source, int line, const PlaceProblem& problem,
                        zuerr::Status& status) {
  if (!problem.setting.empty()) {
    recordBadSetting(source, line, problem.setting, problem.reason, status);
    return;
  }
  zuerr::Failure failure(zuerr::codes::kResourceNotFound, "zuapalerr_resourceNotFound", {source, line});
  failure.elaboration("kSidlInvalidFileHandle").usage("kUsageTypeFilePath", problem.path);
  // Error 0 marks a refusal by rule, which has no errno to show.
  if (problem.error != 0) failure.signedUsage("kSidlUsageTypeErrno", problem.error);
  if (!problem.reason.empty()) failure.usage("kSidlUsageTypeReason", problem.reason);
  failure.recordInto(status);
}

void recordBadSetting(const char* source, int line, const std::string& variable, const std::string& rule,
                      zuerr::Status& status) {
  // Read when reporting; a variable that is not set appears as its name and "=" with nothing after
  // it.
  const char* value = std::getenv(variable.c_str());
  zuerr::Failure(zuerr::codes::kInvalidParameter, "zuapalerr_invalidParameter", {source, line})
      .usage("kUsageTypeBadValue", variable + "=" + (value != nullptr ? value : ""))
      .usage("kSidlUsageTypeReason", rule)
      .recordInto(status);
}

std::optional<zuwait::Clock::time_point> lockDeadline(const char* source, int line, zuerr::Status& status) {
  const std::optional<int> limit = zuwait::limitMilliseconds();
  if (!limit) {
    recordBadSetting(source, line, zuwait::kVariable,
                     std::string(zuwait::kVariable) + " must be a whole number of milliseconds from 1 to " +
                         std::to_string(zuwait::kMaxMilliseconds) + ", digits only; set it so, or unset it for " +
                         std::to_string(zuwait::kDefaultMilliseconds),
                     status);
    return std::nullopt;
  }
  return zuwait::deadline(*limit);
}

namespace {

// "4242 (python3)"; the bare pid when its command cannot be read.
std::string processName(pid_t pid) {
  std::string text = std::to_string(pid);
  const zufile::Descriptor comm(zufile::openRetrying(("/proc/" + text + "/comm").c_str(), O_RDONLY | O_CLOEXEC));
  char name[64];
  const ssize_t got = comm ? ::read(comm.get(), name, sizeof name) : -1;
  // The name ends in a newline, which is not kept: "python3" reads as 8 bytes, of which 7 remain.
  // One byte or less means no name.
  if (got <= 1) return text;
  // Any bytes a process may have named itself with; the text stays plain.
  std::string command(name, static_cast<size_t>(got - 1));
  for (char& c : command) {
    // Bytes from 0x80 up are caught whether char is signed (below 0x20) or unsigned (above 0x7E).
    if (c < 0x20 || c > 0x7E) c = '?';
  }
  return text + " (" + command + ")";
  return text;
}

std::string waitLimitText() {
  const char* value = std::getenv(zuwait::kVariable);
  const std::string limit = std::to_string(zuwait::limitMilliseconds().value_or(zuwait::kDefaultMilliseconds));
  if (value == nullptr) return limit + " ms, the default (" + zuwait::kVariable + " is not set)";
  return limit + " ms, from " + zuwait::kVariable + "=" + value;
}

std::string whatToDo(const std::string& path, pid_t holderPid) {
  const std::string longer = std::string("; to let calls wait longer, set ") + zuwait::kVariable + " (1 to " +
                             std::to_string(zuwait::kMaxMilliseconds) + " ms)";
  if (holderPid > 0) {
    const std::string pid = std::to_string(holderPid);
    return "try again when process " + pid + " has finished with the device numbering; if it does not (stopped "
           "or hung: ps -o pid,stat,cmd -p " + pid + "), end it" + longer;
  }
  return "find the process that holds it (lslocks, or fuser \"" + path + "\") and let it finish, or end it if it "
         "hangs" + longer;
}

}  // namespace

void recordLockFailure(const char* source, int line, const std::string& path, int error,
                       zuerr::Status& status, LockHolder holder, pid_t holderPid) {
  zuerr::Failure failure(zuerr::codes::kOsFault, "zuapalerr_osFault", {source, line});
  failure.elaboration("kSidlSharedMemMutex")
      .usage("kUsageTypeFilePath", path)
      .signedUsage("kSidlUsageTypeErrno", error);
  if (error == ETIMEDOUT) {
    const std::string limit = std::to_string(zuwait::limitMilliseconds().value_or(zuwait::kDefaultMilliseconds));
    failure.usage("kSidlUsageTypeReason",
                  holder == LockHolder::kOtherProcess
                      ? "another process held the lock for " + limit + " ms"
                      : "other threads of this process held or awaited the lock for " + limit +
                            " ms (another process may hold it)");
    // Threads that gave up on the in-process lock have no pid to pass, so it is looked up here. If
    // it stays 0, the holder item is left out and whatToDo names the path instead.
    if (holderPid == 0 && holder == LockHolder::kOtherThread) holderPid = filelock::otherHolderAt(path);
    if (holderPid > 0) failure.usage("kSidlUsageTypeLockHolder", "process " + processName(holderPid));
    failure.usage("kSidlUsageTypeWaitLimit", waitLimitText());
    failure.usage("kSidlUsageTypeWhatToDo", whatToDo(path, holderPid));
  }
  failure.recordInto(status);
}

// Uses the same code and key as recordLockFailure; the missing elaboration tells a failed file
// call from a lock not obtained.
void recordFileFault(const char* source, int line, const std::string& path, int error,
                     zuerr::Status& status) {
  zuerr::Failure(zuerr::codes::kOsFault, "zuapalerr_osFault", {source, line})
      .usage("kUsageTypeFilePath", path)
      .signedUsage("kSidlUsageTypeErrno", error)
      .recordInto(status);
}

}  // namespace zuslid
