// SPDX-License-Identifier: MIT
#pragma once
// Reading files that other people may have put below the root. Anything can
// be found under a file's name there: a FIFO (an open that never returns), a
// device (endless bytes), a socket, a huge file. Every reader goes through
// here: the open never waits, only regular files are read, and a read stops
// at a bound. Shared by the library and the stand-in services, so it depends
// on nothing but the C library.
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include <cstddef>
#include <string>

namespace zufile {

// The most any configuration file (registration, version, description,
// switch file) may hold.
inline constexpr size_t kConfigurationFileLimit = size_t{16} << 20;

// Why a file could not be read: `error` is the errno of the failing call,
// EINVAL for something that is not a regular file, EFBIG for a file past
// the bound.
struct Problem {
  int error = 0;
  bool notRegular = false;
  bool tooLarge = false;
  // Changed while it was read, every time it was read (error EAGAIN).
  bool changing = false;

  bool failed() const { return error != 0; }
  // The file is there but could not be opened or read for the errno
  // (EACCES, ENOTDIR, ELOOP, EMFILE, EIO, ...), as opposed to a missing
  // file or one refused for what it is (not regular, too large, changing).
  bool placeFault() const;
  // "not a regular file", "larger than 16 MiB", "changed while it was
  // read", or the errno's text.
  std::string describe() const;
};

// Only a missing name means "nothing there". Anything else that keeps a
// file or a directory from being read (EACCES, ENOTDIR, ELOOP, EMFILE,
// ENFILE, EIO, ...) says that something is there that cannot be seen, so
// going on as if it were empty would give a wrong answer.
inline bool meansAbsent(int error) { return error == ENOENT; }
inline bool Problem::placeFault() const {
  return failed() && !notRegular && !tooLarge && !changing && !meansAbsent(error);
}

// How often a file that changes while it is read is read again before it
// is given up (Problem::changing).
inline constexpr int kStableReadAttempts = 5;

// An owned descriptor, closed with the object.
class Descriptor {
 public:
  Descriptor() = default;
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(Descriptor&& other) noexcept : fd_(other.release()) {}
  Descriptor& operator=(Descriptor&& other) noexcept;
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor();

  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  int release();

 private:
  int fd_ = -1;
};

// open and openat, tried again when a signal interrupts them.
int openRetrying(const char* path, int flags, mode_t mode = 0);
int openAtRetrying(int directory, const char* path, int flags, mode_t mode = 0);

// A file for a reader that has its directory open: `name` relative to
// `directory` (AT_FDCWD: a path taken as it is), so that the path is not
// walked again for each file. `listed`, when given, is the status a stat of
// that name (following links, as the open does) took just before: the read
// takes it as the status before the read instead of looking again, and
// compares it with the status after the read as it would its own look.
// `listedRegular`, without `listed`: the directory's listing says the name
// is a regular file and nothing looked at it since; the read then takes no
// status before it (see readRegularFile).
struct FileAt {
  int directory = AT_FDCWD;
  const char* name = nullptr;
  const struct stat* listed = nullptr;
  bool listedRegular = false;
};

// Opens a regular file for reading. The open itself cannot block (a FIFO or
// a device is opened non-blocking, then refused); the descriptor keeps
// O_NONBLOCK, which reads of a regular file ignore. info, when given,
// receives the file's status.
Descriptor openRegularForReading(const char* path, Problem& problem, struct stat* info = nullptr);
Descriptor openRegularForReading(const FileAt& file, Problem& problem, struct stat* info = nullptr);

// Appends the rest of the file to out; more than `limit` bytes is a
// problem (EFBIG), and out then holds nothing of it.
bool readBounded(int fd, size_t limit, std::string& out, Problem& problem);

// Both: the whole content of a regular file of at most `limit` bytes, as
// one version of it: when the size or modification time of the file read
// differ after the read from before it (a writer that truncates and
// rewrites in place), it is read again, up to kStableReadAttempts times; a
// file written in the last 10 ms is looked at again once they have passed,
// since a writer between two writes leaves no trace in the status. A new
// file renamed over the old one meanwhile is no change: the old one was
// read whole. info receives the status of the version read. A file listed
// as regular (FileAt::listedRegular) is first read with no status before:
// when its status after the read says a regular file, as many bytes as
// came, and a change time more than those 10 ms before the open, nothing
// wrote to it while it was read (a write sets the change time as it
// begins, and no one can set that time back); else it is read again as
// above.
bool readRegularFile(const char* path, size_t limit, std::string& out, Problem& problem,
                     struct stat* info = nullptr);
bool readRegularFile(const FileAt& file, size_t limit, std::string& out, Problem& problem,
                     struct stat* info = nullptr);

}  // namespace zufile
