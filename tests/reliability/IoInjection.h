// SPDX-License-Identifier: MIT
#pragma once
// File failure injection for a test program. The program's own open, read,
// write, stat, fstat, opendir, readdir, fcntl and flock locks, ftruncate,
// posix_fallocate, mkdir and their relatives stand in front of the real
// ones for the whole process. During a run, the calls on files and
// directories below the roots named by trackBelow (and on descriptors and
// listings opened there) made while an `IoArmed` scope lives are counted;
// the one numbered `failAt` fails with the errno of its kind that the pass
// selects (open: EACCES, EMFILE, EIO, EINTR; read: EIO, EINTR; write: EIO,
// ENOSPC, EINTR; stat: EACCES, EIO; fstat: EIO; opendir: EACCES, EMFILE,
// EIO; readdir: EIO; a lock that is tried: EACCES; a lock that is waited
// for: EINTR; ftruncate and posix_fallocate: ENOSPC, EIO, EINTR; mkdir:
// EACCES, ENOSPC, EIO), or runs when its kind has no errno for the pass.
#include <cstdint>
#include <string>
#include <vector>

namespace fault {

constexpr unsigned kIoPasses = 4;  // the longest list of errnos

struct IoInjected {
  bool fired = false;
  std::string function;
  std::string path;
  int error = 0;
};

struct IoRunCount {
  uint64_t calls = 0;  // calls counted
  IoInjected injected;
};

void trackBelow(const std::vector<std::string>& roots);
void startIoRun(uint64_t failAt, unsigned pass);
IoRunCount endIoRun();
IoInjected ioInjected();

class IoArmed {
 public:
  IoArmed();
  ~IoArmed();
  IoArmed(const IoArmed&) = delete;
  IoArmed& operator=(const IoArmed&) = delete;
};

}  // namespace fault
