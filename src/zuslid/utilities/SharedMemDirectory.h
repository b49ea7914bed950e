// SPDX-License-Identifier: MIT
#pragma once
// Where the cross-process objects of one root keep their files.
//
// Users of one installation share one numbering through the directory
// C:\ZU-RT\Shared Memory\slid: the install makes it belong to a group (for
// example zuvarnok) with mode 2770 or 2775, and files made there are
// readable and writable by that group. A user who cannot use it (outside
// the group, a read-only root, a directory others could tamper with) gets a
// directory of their own instead, and with it a numbering of their own:
// below $XDG_RUNTIME_DIR when that is this user's private directory, else
// <temp>/zuVarnok-<uid>. $ZUVARNOK_CACHE_DIR names the directory outright;
// then there is no fallback.
#include <sys/types.h>

#include <list>
#include <mutex>
#include <optional>
#include <string>

namespace zuslid {

// Why there is no place, or why a file there cannot be used.
struct PlaceProblem {
  std::string path;
  int error = 0;        // errno; 0 when the object is there but not trusted
  std::string reason;   // set when error is 0, or to say more
  std::string setting;  // the environment variable at fault, if one is
};

enum class PlaceKind {
  kShared,      // <root>/Shared Memory/slid
  kOwn,         // this user's own, because the shared one cannot be used
  kConfigured,  // named by $ZUVARNOK_CACHE_DIR
};

struct SharedMemPlace {
  int directory = -1;         // open while its owner keeps it
  std::string path;           // native, for reports
  bool groupShared = false;   // group-writable: members of `group` share it
  gid_t group = 0;
  uid_t installationOwner = 0;  // owner of the root, trusted like root
  PlaceKind kind = PlaceKind::kShared;
  PlaceProblem sharedProblem;  // kOwn: why the shared directory was passed over
};

// The places resolved so far, one per root and $ZUVARNOK_CACHE_DIR, each
// with its directory open while the owner lives; a renewed place goes in
// front of the one it replaces, which stays for those still using it. The
// process has one, the runtime's (runtime/Runtime.h).
// Threads: find may run at once on any threads (one mutex).
class SharedMemPlaces {
 public:
  SharedMemPlaces() = default;
  SharedMemPlaces(const SharedMemPlaces&) = delete;
  SharedMemPlaces& operator=(const SharedMemPlaces&) = delete;
  // Closes the directories: their users are gone first.
  ~SharedMemPlaces();

  static SharedMemPlaces& process();

  // sharedMemPlace (renew false) or currentPlace (renew true) below.
  const SharedMemPlace* find(PlaceProblem& problem, bool renew);

 private:
  struct Resolved {
    std::string root;
    std::string configured;  // "" when unset, else "=" and its value
    SharedMemPlace place;
  };
  std::mutex lock_;
  std::list<Resolved> places_;
};

// The place for the current root and $ZUVARNOK_CACHE_DIR in the process's
// places, resolved on first use and then kept. Null when there is no usable place at all; the
// problem then names the last place tried and the real errno.
const SharedMemPlace* sharedMemPlace(PlaceProblem& problem);

// The same resolution without making anything below the root (a missing
// shared directory, or one that $ZUVARNOK_CACHE_DIR names there, is a
// problem with ENOENT), for a check that must change nothing there; not
// kept: the caller closes the directory. Directories outside the root
// (this user's own, one named outside it) are made as for a session.
std::optional<SharedMemPlace> inspectSharedMemPlace(PlaceProblem& problem);

// The same, but a kept place whose directory is no longer the one at its
// path (removed, or replaced) is resolved anew, made again where need be.
// For a user that found one of its files gone.
const SharedMemPlace* currentPlace(PlaceProblem& problem);

}  // namespace zuslid
