// SPDX-License-Identifier: MIT
// The program's own file functions: for files and directories below the
// roots the test names (and descriptors opened there), each call made while
// armed is counted, and the one numbered `failAt` fails with a plausible
// errno of its kind; everything else goes to the next definition (the C
// library's, or the sanitizer's), found with dlsym(RTLD_NEXT).
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "IoInjection.h"
#include "NextDefinition.h"

namespace {

// Puts its own open, read, stat, lock and similar functions in front of the next definitions, so
// that one chosen call of a run can be made to fail. Such a function typically looks up the next
// definition, asks decide (or decideListing, for readdir) for an errno, and either reports that
// failure without running the real call or forwards the call. Opens record which descriptors and
// listings lie below a root, armed or not, and closes drop them. A test names the roots before it
// opens files, calls startIoRun, works inside an IoArmed scope and collects the outcome with
// endIoRun.
enum class Kind { kOpen, kRead, kWrite, kStatus, kDescriptorStatus, kOpenDirectory, kReadDirectory, kLock, kWaitingLock, kResize, kMake };

// The errnos each kind of call may plausibly fail with, tried in turn by
// the passes.
const std::vector<int>& plausible(Kind kind) {
  // The pass is the index into these lists: pass 2 makes a write fail with EINTR, while a read,
  // with two entries, has nothing at index 2 and runs. A list that grows beyond kIoPasses entries
  // needs that constant raised too.
  static const std::vector<int> open{EACCES, EMFILE, EIO, EINTR};
  static const std::vector<int> read{EIO, EINTR};
  static const std::vector<int> write{EIO, ENOSPC, EINTR};
  static const std::vector<int> status{EACCES, EIO};
  // An open descriptor needs no path search, so the permission error of stat is left out here.
  static const std::vector<int> descriptorStatus{EIO};
  static const std::vector<int> openDirectory{EACCES, EMFILE, EIO};
  static const std::vector<int> readDirectory{EIO};
  static const std::vector<int> lock{EACCES};
  static const std::vector<int> waitingLock{EINTR};
  static const std::vector<int> resize{ENOSPC, EIO, EINTR};
  static const std::vector<int> make{EACCES, ENOSPC, EIO};
  switch (kind) {
    case Kind::kOpen: return open;
    case Kind::kRead: return read;
    case Kind::kWrite: return write;
    case Kind::kStatus: return status;
    case Kind::kDescriptorStatus: return descriptorStatus;
    case Kind::kOpenDirectory: return openDirectory;
    case Kind::kReadDirectory: return readDirectory;
    case Kind::kLock: return lock;
    case Kind::kWaitingLock: return waitingLock;
    case Kind::kResize: return resize;
    case Kind::kMake: return make;
  }
  return read;
}

// A count rather than a flag, so scopes may nest or overlap between threads. While it is above 0,
// the calls of every thread count, not just those of the thread holding the scope.
std::atomic<int> armedScopes{0};
std::atomic<uint64_t> calls{0};
std::atomic<uint64_t> failAt{0};
std::atomic<unsigned> pass{0};

std::mutex stateLock;  // guards what follows
// These objects are allocated and never deleted, so file calls made while static objects are
// destroyed at exit still find them.
std::vector<std::string>* roots = new std::vector<std::string>;
std::unordered_map<int, std::string>* trackedFiles = new std::unordered_map<int, std::string>;
std::set<DIR*>* trackedDirectories = new std::set<DIR*>;
fault::IoInjected* injected = new fault::IoInjected;

// Reads roots without locking, so the caller must hold stateLock.
bool below(const char* path) {
  if (path == nullptr || path[0] != '/') return false;
  const std::string_view text(path);
  for (const std::string& root : *roots) {
    // The prefix must be followed by the end of the name or a slash: root /tmp/r takes in /tmp/r
    // and /tmp/r/x but not /tmp/rx. The comparison is textual, so roots have to be absolute and
    // without a trailing slash.
    if (text.substr(0, root.size()) == root && (text.size() == root.size() || text[root.size()] == '/')) return true;
  }
  return false;
}

// The name a call works on, when it is below a root; "" otherwise.
std::string trackedName(int fd, const char* path) {
  std::lock_guard guard(stateLock);
  if (path != nullptr && path[0] == '/') return below(path) ? path : "";
  // With descriptor 5 tracked as /tmp/r/d, the path x gives /tmp/r/d/x and a null path gives
  // /tmp/r/d. A relative path with -1 or AT_FDCWD finds no entry, because track drops negative
  // numbers, so names relative to the working directory stay uncounted.
  const auto found = trackedFiles->find(fd);
  if (found == trackedFiles->end()) return "";
  return path != nullptr ? found->second + "/" + path : found->second;
}

// The errno to fail this call with, or 0 to let it run.
int decide(Kind kind, const char* function, int fd, const char* path) {
  // Checked first, so calls outside a scope cost neither the lock nor a string.
  if (armedScopes.load(std::memory_order_relaxed) == 0) return 0;
  const std::string name = trackedName(fd, path);
  if (name.empty()) return 0;
  // fetch_add returns the old value, so the first counted call is number 1 and a failAt of 0
  // matches none. After startIoRun(3, 1) the third call is picked: a write there fails with
  // ENOSPC, while an fstat runs, its list ending at index 0.
  const uint64_t n = calls.fetch_add(1) + 1;
  if (n != failAt.load()) return 0;
  const std::vector<int>& errors = plausible(kind);
  const unsigned which = pass.load();
  if (which >= errors.size()) return 0;
  // trackedName takes this same lock, and std::mutex is not recursive, so it may be taken here
  // only after that call has returned.
  std::lock_guard guard(stateLock);
  *injected = {true, function, name, errors[which]};
  return errors[which];
}

void track(int fd, const std::string& name) {
  if (fd < 0 || name.empty()) return;
  std::lock_guard guard(stateLock);
  (*trackedFiles)[fd] = name;
}

void forget(int fd) {
  std::lock_guard guard(stateLock);
  trackedFiles->erase(fd);
}


// The next definition of a function this file defines itself.
#define REAL(name)                                                         \
  static std::atomic<ZU_PLAIN_POINTER(name)> real_##name##_slot{nullptr}; \
  const auto real_##name = fault::nextDefinition(real_##name##_slot, #name)

int failWith(int error) {
  errno = error;
  return -1;
}

mode_t modeOf(int flags, va_list arguments) {
  return (flags & (O_CREAT | O_TMPFILE)) != 0 ? static_cast<mode_t>(va_arg(arguments, int)) : 0;
}

}  // namespace

namespace fault {

void trackBelow(const std::vector<std::string>& paths) {
  std::lock_guard guard(stateLock);
  *roots = paths;
}

void startIoRun(uint64_t n, unsigned errnoPass) {
  calls = 0;
  pass = errnoPass;
  {
    std::lock_guard guard(stateLock);
    *injected = {};
  }
  // Stored last: after endIoRun it is 0, so no call can be picked until the counter, the pass and
  // the record have been reset.
  failAt = n;
}

IoRunCount endIoRun() {
  // Cleared before the record is copied, so that calls made after this run are not picked. The
  // counter keeps its value until the next startIoRun.
  failAt = 0;
  std::lock_guard guard(stateLock);
  return {calls.load(), *injected};
}

IoInjected ioInjected() {
  std::lock_guard guard(stateLock);
  return *injected;
}

IoArmed::IoArmed() { ++armedScopes; }
IoArmed::~IoArmed() { --armedScopes; }

}  // namespace fault

// Visible to the shared libraries: this program is built with hidden
// visibility by default.
#pragma GCC visibility push(default)
extern "C" {

int open(const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = modeOf(flags, arguments);
  va_end(arguments);
  // Declares real_open, backed by a static slot of this function: the first call looks the symbol
  // up, later ones load the cached pointer. A symbol that is not found aborts the process.
  REAL(open);
  if (const int error = decide(Kind::kOpen, "open", -1, path)) return failWith(error);
  const int fd = real_open(path, flags, mode);
  // Done even when no scope is alive, so a file opened before arming is still recognised in later
  // armed reads and writes. A failed open skips the lookup, which leaves its errno alone.
  if (fd >= 0) track(fd, trackedName(-1, path));
  return fd;
}

int open64(const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = modeOf(flags, arguments);
  va_end(arguments);
  REAL(open64);
  if (const int error = decide(Kind::kOpen, "open", -1, path)) return failWith(error);
  const int fd = real_open64(path, flags, mode);
  if (fd >= 0) track(fd, trackedName(-1, path));
  return fd;
}

int openat(int dir, const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = modeOf(flags, arguments);
  va_end(arguments);
  REAL(openat);
  // The path may be relative to dir, so its name is worked out while dir still has its entry,
  // before the real call.
  const std::string name = trackedName(dir, path);
  if (const int error = decide(Kind::kOpen, "openat", dir, path)) return failWith(error);
  const int fd = real_openat(dir, path, flags, mode);
  if (fd >= 0) track(fd, name);
  return fd;
}

int openat64(int dir, const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = modeOf(flags, arguments);
  va_end(arguments);
  REAL(openat64);
  const std::string name = trackedName(dir, path);
  if (const int error = decide(Kind::kOpen, "openat", dir, path)) return failWith(error);
  const int fd = real_openat64(dir, path, flags, mode);
  if (fd >= 0) track(fd, name);
  return fd;
}

int close(int fd) {
  REAL(close);
  // Must come before the real close: once the number is free, another thread may open a file under
  // it, and a later erase would drop that new entry.
  forget(fd);
  return real_close(fd);
}

ssize_t read(int fd, void* buffer, size_t size) {
  REAL(read);
  // A failure given here leaves the buffer and the file offset untouched. A caller that retries
  // after EINTR makes a new call with the next number, which runs.
  if (const int error = decide(Kind::kRead, "read", fd, nullptr)) return failWith(error);
  return real_read(fd, buffer, size);
}

ssize_t pread(int fd, void* buffer, size_t size, off_t at) {
  REAL(pread);
  if (const int error = decide(Kind::kRead, "pread", fd, nullptr)) return failWith(error);
  return real_pread(fd, buffer, size, at);
}

ssize_t pread64(int fd, void* buffer, size_t size, off_t at) {
  REAL(pread64);
  if (const int error = decide(Kind::kRead, "pread", fd, nullptr)) return failWith(error);
  return real_pread64(fd, buffer, size, at);
}

ssize_t write(int fd, const void* buffer, size_t size) {
  REAL(write);
  if (const int error = decide(Kind::kWrite, "write", fd, nullptr)) return failWith(error);
  return real_write(fd, buffer, size);
}

ssize_t pwrite(int fd, const void* buffer, size_t size, off_t at) {
  REAL(pwrite);
  if (const int error = decide(Kind::kWrite, "pwrite", fd, nullptr)) return failWith(error);
  return real_pwrite(fd, buffer, size, at);
}

ssize_t pwrite64(int fd, const void* buffer, size_t size, off_t at) {
  REAL(pwrite64);
  if (const int error = decide(Kind::kWrite, "pwrite", fd, nullptr)) return failWith(error);
  return real_pwrite64(fd, buffer, size, at);
}

int fstat(int fd, struct stat* info) {
  REAL(fstat);
  if (const int error = decide(Kind::kDescriptorStatus, "fstat", fd, nullptr)) return failWith(error);
  return real_fstat(fd, info);
}

int fstat64(int fd, struct stat64* info) {
  REAL(fstat64);
  if (const int error = decide(Kind::kDescriptorStatus, "fstat", fd, nullptr)) return failWith(error);
  return real_fstat64(fd, info);
}

int stat(const char* path, struct stat* info) {
  REAL(stat);
  if (const int error = decide(Kind::kStatus, "stat", -1, path)) return failWith(error);
  return real_stat(path, info);
}

int stat64(const char* path, struct stat64* info) {
  REAL(stat64);
  if (const int error = decide(Kind::kStatus, "stat", -1, path)) return failWith(error);
  return real_stat64(path, info);
}

int lstat(const char* path, struct stat* info) {
  REAL(lstat);
  if (const int error = decide(Kind::kStatus, "lstat", -1, path)) return failWith(error);
  return real_lstat(path, info);
}

int lstat64(const char* path, struct stat64* info) {
  REAL(lstat64);
  if (const int error = decide(Kind::kStatus, "lstat", -1, path)) return failWith(error);
  return real_lstat64(path, info);
}

int fstatat(int dir, const char* path, struct stat* info, int flags) {
  REAL(fstatat);
  if (const int error = decide(Kind::kStatus, "fstatat", dir, path)) return failWith(error);
  return real_fstatat(dir, path, info, flags);
}

int fstatat64(int dir, const char* path, struct stat64* info, int flags) {
  REAL(fstatat64);
  if (const int error = decide(Kind::kStatus, "fstatat", dir, path)) return failWith(error);
  return real_fstatat64(dir, path, info, flags);
}

int access(const char* path, int mode) {
  REAL(access);
  if (const int error = decide(Kind::kStatus, "access", -1, path)) return failWith(error);
  return real_access(path, mode);
}

int faccessat(int dir, const char* path, int mode, int flags) {
  REAL(faccessat);
  if (const int error = decide(Kind::kStatus, "faccessat", dir, path)) return failWith(error);
  return real_faccessat(dir, path, mode, flags);
}

DIR* opendir(const char* path) {
  REAL(opendir);
  if (const int error = decide(Kind::kOpenDirectory, "opendir", -1, path)) {
    errno = error;
    return nullptr;
  }
  DIR* dir = real_opendir(path);
  // readdir receives only the DIR pointer, so the pointer itself is remembered as lying below a
  // root.
  if (dir != nullptr && !trackedName(-1, path).empty()) {
    std::lock_guard guard(stateLock);
    trackedDirectories->insert(dir);
  }
  return dir;
}

DIR* fdopendir(int fd) {
  REAL(fdopendir);
  if (const int error = decide(Kind::kOpenDirectory, "fdopendir", fd, nullptr)) {
    errno = error;
    return nullptr;
  }
  // Looked up before the call, because on success the descriptor belongs to the stream, and on
  // failure nothing may disturb errno afterwards.
  const bool tracked = !trackedName(fd, nullptr).empty();
  DIR* dir = real_fdopendir(fd);
  if (dir != nullptr && tracked) {
    std::lock_guard guard(stateLock);
    trackedDirectories->insert(dir);
  }
  return dir;
}

int closedir(DIR* dir) {
  REAL(closedir);
  {
    // Erased before the real call, since the freed address may be handed out again for another
    // listing.
    std::lock_guard guard(stateLock);
    trackedDirectories->erase(dir);
  }
  return real_closedir(dir);
}

}  // extern "C"
#pragma GCC visibility pop

namespace {

// What a listing reads is known by its DIR, not by a name.
int decideListing(DIR* dir, const char* function) {
  if (armedScopes.load(std::memory_order_relaxed) == 0) return 0;
  {
    std::lock_guard guard(stateLock);
    // The inner block releases the lock before it is taken again below to fill in the record.
    if (trackedDirectories->count(dir) == 0) return 0;
  }
  const uint64_t n = calls.fetch_add(1) + 1;
  if (n != failAt.load()) return 0;
  const std::vector<int>& errors = plausible(Kind::kReadDirectory);
  // The list holds EIO alone, so a listing can fail only in pass 0; in the other passes the call
  // is counted and runs.
  if (pass.load() >= errors.size()) return 0;
  std::lock_guard guard(stateLock);
  *injected = {true, function, "(a listing below the root)", errors[pass.load()]};
  return errors[pass.load()];
}

// Lock operations; other fcntl commands are no file I/O.
Kind lockKind(int command) {
  // A lock that waits cannot fail because someone else holds it, so it gets EINTR; one that is
  // merely tried gets EACCES.
  return command == F_SETLKW || command == F_OFD_SETLKW ? Kind::kWaitingLock : Kind::kLock;
}

bool isLock(int command) {
  return command == F_SETLK || command == F_SETLKW || command == F_OFD_SETLK || command == F_OFD_SETLKW;
}

}  // namespace

#pragma GCC visibility push(default)
extern "C" {

struct dirent* readdir(DIR* dir) {
  REAL(readdir);
  // A null result also means the end of the listing, and only errno tells the two apart. The
  // stream does not advance, so a further call still returns the entry that was due.
  if (const int error = decideListing(dir, "readdir")) {
    errno = error;
    return nullptr;
  }
  return real_readdir(dir);
}

struct dirent64* readdir64(DIR* dir) {
  REAL(readdir64);
  if (const int error = decideListing(dir, "readdir")) {
    errno = error;
    return nullptr;
  }
  return real_readdir64(dir);
}

int fcntl(int fd, int command, ...) {
  va_list arguments;
  va_start(arguments, command);
  void* argument = va_arg(arguments, void*);
  va_end(arguments);
  REAL(fcntl);
  if (isLock(command)) {
    if (const int error = decide(lockKind(command), "fcntl", fd, nullptr)) return failWith(error);
  }
  return real_fcntl(fd, command, argument);
}

int fcntl64(int fd, int command, ...) {
  va_list arguments;
  va_start(arguments, command);
  void* argument = va_arg(arguments, void*);
  va_end(arguments);
  REAL(fcntl64);
  if (isLock(command)) {
    if (const int error = decide(lockKind(command), "fcntl", fd, nullptr)) return failWith(error);
  }
  return real_fcntl64(fd, command, argument);
}

int flock(int fd, int operation) {
  REAL(flock);
  const Kind kind = (operation & LOCK_NB) != 0 ? Kind::kLock : Kind::kWaitingLock;
  // Unlocking passes through uncounted.
  if ((operation & LOCK_UN) == 0) {
    // flock reports a lock held elsewhere as EWOULDBLOCK, so the EACCES shared with fcntl is
    // translated. The record of the run keeps EACCES.
    if (const int error = decide(kind, "flock", fd, nullptr)) return failWith(error == EACCES ? EWOULDBLOCK : error);
  }
  return real_flock(fd, operation);
}

int ftruncate(int fd, off_t size) {
  REAL(ftruncate);
  if (const int error = decide(Kind::kResize, "ftruncate", fd, nullptr)) return failWith(error);
  return real_ftruncate(fd, size);
}

int ftruncate64(int fd, off_t size) {
  REAL(ftruncate64);
  if (const int error = decide(Kind::kResize, "ftruncate", fd, nullptr)) return failWith(error);
  return real_ftruncate64(fd, size);
}

// Returns the error number itself.
int posix_fallocate(int fd, off_t offset, off_t length) {
  REAL(posix_fallocate);
  if (const int error = decide(Kind::kResize, "posix_fallocate", fd, nullptr)) return error;
  return real_posix_fallocate(fd, offset, length);
}

int posix_fallocate64(int fd, off_t offset, off_t length) {
  REAL(posix_fallocate64);
  if (const int error = decide(Kind::kResize, "posix_fallocate", fd, nullptr)) return error;
  return real_posix_fallocate64(fd, offset, length);
}

int fallocate(int fd, int mode, off_t offset, off_t length) {
  REAL(fallocate);
  // Unlike posix_fallocate, this call reports through errno and -1.
  if (const int error = decide(Kind::kResize, "fallocate", fd, nullptr)) return failWith(error);
  return real_fallocate(fd, mode, offset, length);
}

int mkdir(const char* path, mode_t mode) {
  REAL(mkdir);
  if (const int error = decide(Kind::kMake, "mkdir", -1, path)) return failWith(error);
  return real_mkdir(path, mode);
}

int mkdirat(int dir, const char* path, mode_t mode) {
  REAL(mkdirat);
  if (const int error = decide(Kind::kMake, "mkdirat", dir, path)) return failWith(error);
  return real_mkdirat(dir, path, mode);
}

int linkat(int fromDir, const char* from, int toDir, const char* to, int flags) {
  REAL(linkat);
  // Judged by the new name alone, as that is the entry being made: a link from below a root to a
  // place outside is not counted.
  if (const int error = decide(Kind::kMake, "linkat", toDir, to)) return failWith(error);
  return real_linkat(fromDir, from, toDir, to, flags);
}

}  // extern "C"
#pragma GCC visibility pop
