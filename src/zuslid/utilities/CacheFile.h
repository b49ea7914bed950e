// SPDX-License-Identifier: MIT
#pragma once
// The files of the cross-process objects: opened only when they can be
// trusted, and their failures reported the same way by each user.
#include <sys/stat.h>
#include <sys/types.h>

#include <optional>
#include <string>

#include "platform/SafeFile.h"
#include "platform/WaitLimit.h"
#include "zuerr/Status.h"
#include "zuslid/utilities/SharedMemDirectory.h"

namespace zuslid {

// The device and inode of an open file, which stay while it is open:
// taken once, so that checkStillAtPath needs no look at the file itself.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  bool known = false;
};
FileIdentity identityOf(int file);

// Opens the file `name` of the place for reading and writing, making it
// when missing with an explicit mode (0660 in a group-shared place, else
// 0600) whatever the umask. Refused: a symbolic link, anything but a
// regular file, a file with other names, one that users outside its owner
// and the place's group could write, and one whose owner is not trusted.
// Nothing is truncated. Closed descriptor with the problem on failure.
// `identity`, when given, receives the opened file's.
zufile::Descriptor openCacheFile(const SharedMemPlace& place, const char* name, PlaceProblem& problem,
                                 FileIdentity* identity = nullptr);

// 0 when the open file (known as `held`, else looked at) is still the one
// at `path`: the same device and inode, and no other name. ESTALE once it
// was removed or replaced, when those who open the path meet another file
// than the one held; another errno when that cannot be told. With 0,
// `there` (when given) holds the file's status, as the path's look found it.
int checkStillAtPath(int file, const FileIdentity& held, const std::string& path, struct stat* there = nullptr);

// Sets the file's times to now, so that cleaners of old files (of /tmp)
// keep it while the numbering is in use.
void touch(int file);

// -52006 "zuapalerr_resourceNotFound": elaboration "kSidlInvalidFileHandle",
// the path, errno (when there is one) and the reason ("kSidlUsageTypeReason").
// A problem of a setting (problem.setting) is -52005, as recordBadSetting.
void recordUnusableFile(const char* source, int line, const PlaceProblem& problem,
                        zuerr::Status& status);

// -52005 "zuapalerr_invalidParameter" for an environment variable the
// cache cannot work with: "kUsageTypeBadValue" NAME=value and the rule.
void recordBadSetting(const char* source, int line, const std::string& variable, const std::string& rule,
                      zuerr::Status& status);

// The deadline of a lock wait that starts now (see platform/WaitLimit.h);
// nothing, with -52005 in the status, when $ZUVARNOK_LOCK_WAIT_MS is not
// a plain number of milliseconds from 1 to 3600000.
std::optional<zuwait::Clock::time_point> lockDeadline(const char* source, int line, zuerr::Status& status);

// Who held a lock that a wait gave up on.
enum class LockHolder { kOtherProcess, kOtherThread };

// -52008 "zuapalerr_osFault" for a lock that could not be taken:
// elaboration "kSidlSharedMemMutex", the lock file, errno, and when it
// timed out: how long was waited and for whom ("kSidlUsageTypeReason"),
// the holding process when `holderPid` names one, or for threads that
// queued behind another thread's wait the one /proc/locks lists
// ("kSidlUsageTypeLockHolder": its pid and command name), the limit and
// where it comes from ("kSidlUsageTypeWaitLimit") and what to do
// ("kSidlUsageTypeWhatToDo").
void recordLockFailure(const char* source, int line, const std::string& path, int error,
                       zuerr::Status& status, LockHolder holder = LockHolder::kOtherProcess,
                       pid_t holderPid = 0);

// -52008 "zuapalerr_osFault" for a failed call on a cache file: the path
// and errno.
void recordFileFault(const char* source, int line, const std::string& path, int error,
                     zuerr::Status& status);

}  // namespace zuslid
