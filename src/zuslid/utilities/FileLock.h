// SPDX-License-Identifier: MIT
#pragma once
// Cross-process record locks (fcntl) with a bounded wait. A write lock needs
// a descriptor opened for writing, so a process that may only read a lock
// file cannot take the lock that excludes the others; and no wait lasts
// past its deadline (see platform/WaitLimit.h), so a lock held by a stuck
// or hostile process ends in an error instead of a hang. Record locks
// belong to the process: a forked child holds none of its parent's.
#include <sys/types.h>

#include <string>

#include "platform/WaitLimit.h"

namespace zuslid::filelock {

// Takes a lock of `type` (F_RDLCK or F_WRLCK) on `length` bytes from
// `start` (length 0: to the end and beyond). 0 once held; ETIMEDOUT when
// another process held a conflicting lock until `deadline`; another errno
// when the lock cannot be taken at all.
int lock(int fd, short type, off_t start, off_t length, zuwait::Clock::time_point deadline);

// Without waiting: 0, or EAGAIN while another process holds a conflicting
// lock. Also turns a held lock into the other type.
int tryLock(int fd, short type, off_t start, off_t length);

void unlock(int fd, off_t start, off_t length);

// The process that holds a lock on the range conflicting with `type`, as
// F_GETLK tells it: its pid, or 0 when none holds one now or the system
// does not say (an open-file-description lock, a process of another PID
// namespace). Asked on the descriptor the wait used, since closing any
// other descriptor of the file would drop this process's own locks on it.
pid_t holderOf(int fd, short type, off_t start, off_t length);

// Another process that holds a record lock on the file at `path`, as
// /proc/locks lists it: for a thread that has no descriptor of its own to
// ask with (opening and closing one would drop this process's locks).
// 0 when none is listed or that cannot be told.
pid_t otherHolderAt(const std::string& path);

}  // namespace zuslid::filelock
