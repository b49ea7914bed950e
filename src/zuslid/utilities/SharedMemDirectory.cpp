// SPDX-License-Identifier: MIT
#include "zuslid/utilities/SharedMemDirectory.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>

#include "platform/SafeFile.h"
#include "platform/StandardPaths.h"
#include "zuerr/Codes.h"
#include "zuerr/Status.h"
#include "zuslid/utilities/createDirectories.h"

namespace zuslid {

namespace {

using zufile::Descriptor;

constexpr const char* kSharedDirectory = zusysq::kDeviceCacheDirectory;
constexpr const char* kCacheDirVariable = "ZUVARNOK_CACHE_DIR";
constexpr int kDirectoryFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

std::string describe(const PlaceProblem& problem) {
  if (problem.error == 0) return problem.reason;
  std::string text = std::strerror(problem.error);
  if (!problem.reason.empty()) text += " (" + problem.reason + ")";
  return text;
}

bool fail(PlaceProblem& problem, const std::string& path, int error, std::string reason = {}) {
  problem = {path, error, std::move(reason), {}};
  return false;
}

bool trustedOwner(uid_t owner, uid_t installationOwner) {
  return owner == 0 || owner == ::geteuid() || owner == installationOwner;
}

// A directory on the way to the place: nobody but root, this user or the
// installation's owner may own it, and other users may not write it
// (they could swap what lies inside).
bool checkDirectory(int dir, const std::string& path, uid_t installationOwner, struct stat& info,
                    PlaceProblem& problem) {
  if (::fstat(dir, &info) != 0) return fail(problem, path, errno);
  if (!trustedOwner(info.st_uid, installationOwner)) {
    return fail(problem, path, 0,
                "owned by uid " + std::to_string(info.st_uid) +
                    ", neither this user, root nor the installation's owner");
  }
  if ((info.st_mode & S_IWOTH) != 0) return fail(problem, path, 0, "writable by every user");
  return true;
}

bool writable(int dir, const std::string& path, PlaceProblem& problem) {
  // A read-only file system answers EROFS here.
  if (::faccessat(dir, ".", W_OK | X_OK, AT_EACCESS) != 0) return fail(problem, path, errno);
  return true;
}

std::string withoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

uid_t installationOwner(const std::string& root) {
  struct stat info {};
  return ::stat(root.c_str(), &info) == 0 ? info.st_uid : 0;
}

// <root>/Shared Memory/slid, each step opened without following a link;
// made first when make is set.
std::optional<SharedMemPlace> sharedPlace(const std::string& root, PlaceProblem& problem, bool make) {
  if (make) {
    zuerr::Status ignored;  // what could not be made shows when it is opened
    createDirectories(kSharedDirectory, ignored);
    // Except for want of memory, which no missing directory would explain.
    if (ignored.code == zuerr::codes::kMemoryFull) throw std::bad_alloc();
  }
  const std::string native = zusysq::nativePathToMake(kSharedDirectory);
  Descriptor dir(zufile::openRetrying(root.c_str(), kDirectoryFlags));
  struct stat info {};
  if (!dir || ::fstat(dir.get(), &info) != 0) {
    fail(problem, root, errno);
    return std::nullopt;
  }
  const uid_t owner = info.st_uid;
  std::string path = root;
  size_t at = root.size();
  while (at < native.size()) {
    size_t end = native.find('/', at + 1);
    if (end == std::string::npos) end = native.size();
    const std::string component = native.substr(at + 1, end - at - 1);
    at = end;
    if (component.empty()) continue;
    path += "/" + component;
    Descriptor next(zufile::openAtRetrying(dir.get(), component.c_str(), kDirectoryFlags | O_NOFOLLOW));
    if (!next) {
      fail(problem, path, errno);
      return std::nullopt;
    }
    if (!checkDirectory(next.get(), path, owner, info, problem)) return std::nullopt;
    dir = std::move(next);
  }
  if (!writable(dir.get(), path, problem)) return std::nullopt;
  return SharedMemPlace{dir.release(), path, (info.st_mode & S_IWGRP) != 0, info.st_gid, owner, PlaceKind::kShared, {}};
}

// The directory `name` below `parent` that belongs to this user alone,
// made when missing.
bool ownDirectory(const Descriptor& parent, const std::string& parentPath, const std::string& name,
                  Descriptor& out, std::string& path, PlaceProblem& problem) {
  path = parentPath + "/" + name;
  if (::mkdirat(parent.get(), name.c_str(), 0700) != 0 && errno != EEXIST) {
    return fail(problem, path, errno);
  }
  Descriptor dir(zufile::openAtRetrying(parent.get(), name.c_str(), kDirectoryFlags | O_NOFOLLOW));
  struct stat info {};
  if (!dir || ::fstat(dir.get(), &info) != 0) return fail(problem, path, errno);
  if (info.st_uid != ::geteuid()) {
    return fail(problem, path, 0, "owned by uid " + std::to_string(info.st_uid) + ", not by this user");
  }
  if ((info.st_mode & 077) != 0) return fail(problem, path, 0, "open to other users");
  out = std::move(dir);
  return true;
}

// A directory below which this user may make a place of their own.
struct Base {
  Descriptor dir;
  std::string path;
  std::string name;  // what to make there
};

Base openBase(const std::string& path, std::string name) {
  return {Descriptor(zufile::openRetrying(path.c_str(), kDirectoryFlags)), withoutTrailingSlashes(path),
          std::move(name)};
}

// $XDG_RUNTIME_DIR when it is this user's private directory.
std::optional<Base> runtimeBase() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime == nullptr || runtime[0] != '/') return std::nullopt;
  Base base = openBase(runtime, "zuVarnok");
  struct stat info {};
  if (!base.dir || ::fstat(base.dir.get(), &info) != 0 || info.st_uid != ::geteuid() || (info.st_mode & 077) != 0) {
    return std::nullopt;
  }
  return base;
}

// The user's cache directory ($XDG_CACHE_HOME, else ~/.cache, made when
// missing): theirs alone to write, unlike the temporary directory, where
// another user may have made zuVarnok-<uid> first.
Base cacheHomeBase(PlaceProblem& problem) {
  std::string path;
  if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache != nullptr && cache[0] == '/') {
    path = cache;
  } else {
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/') {
      const struct passwd* entry = ::getpwuid(::geteuid());
      home = entry != nullptr ? entry->pw_dir : nullptr;
    }
    if (home == nullptr || home[0] != '/') {
      fail(problem, "~/.cache", 0, "no home directory for uid " + std::to_string(::geteuid()));
      return {};
    }
    path = withoutTrailingSlashes(home) + "/.cache";
    ::mkdir(path.c_str(), 0700);  // a failure shows when it is opened
  }
  Base base = openBase(path, "zuVarnok");
  struct stat info {};
  if (!base.dir || ::fstat(base.dir.get(), &info) != 0) {
    fail(problem, base.path, errno);
    return {};
  }
  if (info.st_uid != ::geteuid() || (info.st_mode & 022) != 0) {
    fail(problem, base.path, 0, "not this user's alone to write");
    return {};
  }
  return base;
}

// One directory per root, named after a hash of the root's real path.
std::string rootKey(const std::string& root) {
  char resolved[PATH_MAX];
  const std::string text = ::realpath(root.c_str(), resolved) != nullptr ? resolved : root;
  uint64_t hash = 0xcbf29ce484222325u;
  for (const unsigned char c : text) hash = (hash ^ c) * 0x100000001b3u;
  char key[17];
  std::snprintf(key, sizeof key, "%016llx", static_cast<unsigned long long>(hash));
  return key;
}

std::optional<SharedMemPlace> placeBelow(const Base& base, const std::string& root, PlaceProblem& problem) {
  Descriptor own;
  std::string ownPath;
  Descriptor place;
  std::string path;
  if (!ownDirectory(base.dir, base.path, base.name, own, ownPath, problem) ||
      !ownDirectory(own, ownPath, rootKey(root), place, path, problem)) {
    return std::nullopt;
  }
  struct stat info {};
  if (::fstat(place.get(), &info) != 0) {
    fail(problem, path, errno);
    return std::nullopt;
  }
  return SharedMemPlace{place.release(), path, false, info.st_gid, installationOwner(root), PlaceKind::kOwn, {}};
}

// $XDG_RUNTIME_DIR/zuVarnok when that is private, else
// <temp>/zuVarnok-<uid>; when that cannot be had (another user made it
// first, say), $XDG_CACHE_HOME/zuVarnok or ~/.cache/zuVarnok.
std::optional<SharedMemPlace> perUserPlace(const std::string& root, PlaceProblem& problem) {
  if (std::optional<Base> runtime = runtimeBase()) {
    if (auto place = placeBelow(*runtime, root, problem)) return place;
  } else {
    Base temp = openBase(zusysq::nativePath(zusysq::kTempDir), "zuVarnok-" + std::to_string(::geteuid()));
    if (!temp.dir) {
      fail(problem, temp.path, errno);
    } else if (auto place = placeBelow(temp, root, problem)) {
      return place;
    }
  }
  const PlaceProblem first = problem;
  const Base cache = cacheHomeBase(problem);
  if (cache.dir) {
    if (auto place = placeBelow(cache, root, problem)) return place;
  }
  problem.reason = (problem.reason.empty() ? "" : problem.reason + "; ") + "nor " + first.path + ": " + describe(first);
  return std::nullopt;
}

// $ZUVARNOK_CACHE_DIR: made when missing (its parent must exist). Only an
// absolute path: a relative one would give one numbering per working
// directory.
std::optional<SharedMemPlace> configuredPlace(const std::string& root, const char* configured,
                                              PlaceProblem& problem, bool make) {
  if (configured[0] != '/') {
    problem = {configured, 0, std::string(kCacheDirVariable) + " must be an absolute path; set it so, or unset it for the shared directory",
               kCacheDirVariable};
    return std::nullopt;
  }
  const std::string path = withoutTrailingSlashes(configured);
  if (make) ::mkdir(path.c_str(), 0700);  // a failure shows when it is opened
  Descriptor dir(zufile::openRetrying(path.c_str(), kDirectoryFlags));
  if (!dir) {
    fail(problem, path, errno);
    return std::nullopt;
  }
  const uid_t owner = installationOwner(root);
  struct stat info {};
  if (!checkDirectory(dir.get(), path, owner, info, problem) || !writable(dir.get(), path, problem)) {
    return std::nullopt;
  }
  return SharedMemPlace{dir.release(), path, (info.st_mode & S_IWGRP) != 0, info.st_gid, owner,
                        PlaceKind::kConfigured, {}};
}

std::optional<SharedMemPlace> resolve(const std::string& root, const char* configured,
                                      PlaceProblem& problem, bool make) {
  if (configured != nullptr) return configuredPlace(root, configured, problem, make);
  if (auto shared = sharedPlace(root, problem, make)) return shared;
  const PlaceProblem sharedProblem = problem;
  if (auto own = perUserPlace(root, problem)) {
    own->sharedProblem = sharedProblem;
    return own;
  }
  const std::string why = describe(sharedProblem);
  problem.reason = (problem.reason.empty() ? "" : problem.reason + "; ") + "the shared directory " +
                   sharedProblem.path + " cannot be used either: " + why;
  return std::nullopt;
}

const char* configuredDirectory() { return std::getenv("ZUVARNOK_CACHE_DIR"); }

}  // namespace

std::optional<SharedMemPlace> inspectSharedMemPlace(PlaceProblem& problem) {
  const std::string root = zusysq::rootDirectory();
  const char* configured = configuredDirectory();
  // A directory named outside the root is made as a session would make it.
  const std::string below = withoutTrailingSlashes(root) + "/";
  if (configured != nullptr && std::string(configured).compare(0, below.size(), below) != 0) {
    return resolve(root, configured, problem, true);
  }
  return resolve(root, configured, problem, false);
}

namespace {

bool directoryAtItsPath(const SharedMemPlace& place) {
  struct stat held {};
  struct stat there {};
  return ::fstat(place.directory, &held) == 0 && ::lstat(place.path.c_str(), &there) == 0 &&
         held.st_dev == there.st_dev && held.st_ino == there.st_ino;
}

}  // namespace

SharedMemPlaces::~SharedMemPlaces() {
  for (const Resolved& known : places_) ::close(known.place.directory);
}

const SharedMemPlace* SharedMemPlaces::find(PlaceProblem& problem, bool renew) {
  const std::string root = zusysq::rootDirectory();
  // Set but empty is a setting too (and refused), not the variable unset.
  const char* configured = configuredDirectory();
  const std::string configuredText = configured != nullptr ? std::string("=") + configured : "";
  std::lock_guard lock(lock_);
  for (const Resolved& known : places_) {
    if (known.root != root || known.configured != configuredText) continue;
    if (!renew || directoryAtItsPath(known.place)) return &known.place;
    break;
  }
  std::optional<SharedMemPlace> place = resolve(root, configured, problem, true);
  if (!place) return nullptr;
  try {
    // In front of one it renews, which stays for those still using it.
    places_.push_front({root, configuredText, *place});
  } catch (const std::bad_alloc&) {
    ::close(place->directory);
    throw;  // out of memory, not an unusable place
  }
  return &places_.front().place;
}

const SharedMemPlace* sharedMemPlace(PlaceProblem& problem) { return SharedMemPlaces::process().find(problem, false); }

const SharedMemPlace* currentPlace(PlaceProblem& problem) { return SharedMemPlaces::process().find(problem, true); }

}  // namespace zuslid
