// SPDX-License-Identifier: MIT
#include "export/TextFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <utility>
#include <system_error>

namespace zucli {

namespace {

// Replaces a file by writing a hidden temporary one in the same directory, syncing it, renaming it
// over the target and then syncing the directory. The order matters: the content must be on disk
// before the name points to it. TemporaryFile owns the descriptor and the temporary name, so an
// exception before the rename removes both. Failures leave through fail, which reads errno and so
// must be called before anything else can change it.
[[noreturn]] void fail(const std::string& what, const std::string& path) {
  throw std::system_error(errno, std::generic_category(), what + " " + path);
}

// Closes the descriptor and removes the temporary file unless it was renamed.
class TemporaryFile {
 public:
  TemporaryFile(const std::string& directory, const std::string& name)
      : path_(directory + "/." + name + ".XXXXXX") {
    // mkostemp writes the chosen name over the X's in path_, so later steps use the real name.
    fd_ = mkostemp(path_.data(), O_CLOEXEC);
    if (fd_ < 0) fail("cannot create a temporary file like", path_);
  }
  ~TemporaryFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!renamed_) ::unlink(path_.c_str());
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  void write(const std::string& content) {
    size_t done = 0;
    while (done < content.size()) {
      const ssize_t written = ::write(fd_, content.data() + done, content.size() - done);
      if (written < 0 && errno == EINTR) continue;
      if (written < 0) fail("cannot write", path_);
      // write may take fewer bytes than asked; the loop goes on from there.
      done += static_cast<size_t>(written);
    }
    // Readable by node_exporter's user whatever our umask.
    if (fchmod(fd_, 0644) != 0) fail("cannot set the mode of", path_);
    if (fsync(fd_) != 0) fail("cannot sync", path_);
    // Gives up the descriptor before closing it, so the destructor cannot close the same number
    // again when close fails.
    const int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0) fail("cannot close", path_);
  }
  void renameTo(const std::string& target) {
    if (std::rename(path_.c_str(), target.c_str()) != 0) fail("cannot rename " + path_ + " to", target);
    renamed_ = true;
  }

 private:
  std::string path_;
  int fd_ = -1;
  bool renamed_ = false;
};

}  // namespace

void replaceFileAtomically(const std::string& directory, const std::string& name, const std::string& content) {
  TemporaryFile file(directory, name);
  file.write(content);
  file.renameTo(directory + "/" + name);
  // The rename itself lasts once the directory is synced.
  const int dir = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) fail("cannot open the directory", directory);
  const int synced = fsync(dir);
  // Kept because close may change errno before fail reads it.
  const int error = errno;
  ::close(dir);
  errno = error;
  if (synced != 0) fail("cannot sync the directory", directory);
}

}  // namespace zucli
