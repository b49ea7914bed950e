// SPDX-License-Identifier: MIT
#include "session/RegistrationWatch.h"

#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace zuvarnok {

namespace {

// Above the root only a move or removal changes what the root names.
constexpr uint32_t kAboveRoot = IN_MOVE_SELF | IN_DELETE_SELF | IN_ONLYDIR | IN_DONT_FOLLOW;
// From the root down: any entry made, removed, renamed or changed in kind
// or rights, and the directory's own move or removal.
constexpr uint32_t kOnTheWay = kAboveRoot | IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB;
// The registration directory: also any write to a file in it.
constexpr uint32_t kRegistrationDirectory = kOnTheWay | IN_MODIFY | IN_CLOSE_WRITE;
constexpr uint32_t kFile = IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB | IN_MOVE_SELF | IN_DELETE_SELF | IN_DONT_FOLLOW;

bool isRealDirectory(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool below(const std::string& path, const std::string& root) {
  return path.size() >= root.size() && path.compare(0, root.size(), root) == 0 &&
         (path.size() == root.size() || path[root.size()] == '/');
}

}  // namespace

std::unique_ptr<RegistrationWatch> RegistrationWatch::watchFolders(const std::string& root,
                                                                   const std::string& directory) {
  if (root.empty() || root[0] != '/' || root.back() == '/' || !below(directory, root)) return nullptr;
  const int descriptor = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  if (descriptor < 0) return nullptr;
  std::unique_ptr<RegistrationWatch> watch(new RegistrationWatch(descriptor));
  // Each directory is watched before the next one below is looked at, so a
  // link or a rename put in between is heard.
  for (size_t end = 1;;) {
    const std::string path = directory.substr(0, end);
    const uint32_t mask = path == directory ? kRegistrationDirectory : below(path, root) ? kOnTheWay : kAboveRoot;
    if (!watch->add(path, mask) || !isRealDirectory(path)) return nullptr;
    if (end >= directory.size()) break;
    const size_t next = directory.find('/', end + 1);
    end = next == std::string::npos ? directory.size() : next;
  }
  return watch;
}

bool RegistrationWatch::watchFiles(const std::string& directory, const std::vector<zusysq::DirectoryEntry>& files) {
  for (const zusysq::DirectoryEntry& file : files) {
    // A link's target may move with nothing here changing.
    if (!file.isRegular || !add(zusysq::entryPath(directory, file.name), kFile)) return false;
  }
  return true;
}

bool RegistrationWatch::add(const std::string& path, uint32_t mask) {
  return ::inotify_add_watch(descriptor_.load(), path.c_str(), mask) >= 0;
}

RegistrationWatch::~RegistrationWatch() {
  const int descriptor = descriptor_.exchange(-1);
  if (descriptor >= 0) ::close(descriptor);
}

bool RegistrationWatch::heard() const {
  pollfd pending{descriptor_.load(), POLLIN, 0};
  if (pending.fd < 0) return true;
  while (true) {
    const int ready = ::poll(&pending, 1, 0);
    if (ready >= 0) return ready != 0;
    if (errno != EINTR) return true;
  }
}

void RegistrationWatch::releaseInChild() {
  const int descriptor = descriptor_.exchange(-1);
  if (descriptor >= 0) ::close(descriptor);
}

}  // namespace zuvarnok
