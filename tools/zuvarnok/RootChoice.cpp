// SPDX-License-Identifier: MIT
#include "RootChoice.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "diagnosis/RootLayout.h"
#include "platform/DirectoryListing.h"

namespace zucli {

namespace {

// Names the installation root in use and explains what keeps it from serving. rootProblem tests
// from the outside in: the root exists, is a directory, can be listed, holds the registration
// folder. The first failed test supplies the message, and only a missing folder starts the search
// for a nearby root. Messages begin with rootPhrase, which asks rootSource for the origin, so
// rootChosenOnCommandLine has to set this flag before a message is built, or the environment or
// default is named instead.
bool commandLineRoot = false;

// The registration folder below a candidate root, in the skeleton's case.
bool hasRegistrations(const std::string& root) {
  return zusysq::isDirectory(root + "/system/shared/zuVarnok");
}

// "/opt/zu" gives "/opt"; "/opt" and a name without a slash both give "/". A trailing slash uses
// up a step: "/opt/zu/" gives "/opt/zu".
std::string parentOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

// A directory one or two levels above, or one below, that is a root (a
// root given one level too deep or too shallow).
std::optional<std::string> nearbyRoot(const std::string& root) {
  const std::string parent = parentOf(root);
  if (hasRegistrations(parent)) return parent;
  if (parent != "/" && hasRegistrations(parentOf(parent))) return parentOf(parent);
  DIR* directory = ::opendir(root.c_str());
  if (directory == nullptr) return std::nullopt;
  std::optional<std::string> found;
  while (const dirent* entry = ::readdir(directory)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    if (hasRegistrations(root + "/" + name)) {
      found = root + "/" + name;
      // Leaves the loop, not the function, so that closedir below still runs. When several
      // subdirectories fit, readdir's order decides.
      break;
    }
  }
  ::closedir(directory);
  return found;
}

}  // namespace

void rootChosenOnCommandLine(bool chosen) { commandLineRoot = chosen; }

std::string rootSource() {
  if (commandLineRoot) return "--root";
  const char* variable = std::getenv("ZU_RT_ROOT");
  if (variable == nullptr) return "the built-in default";
  return *variable == '\0' ? "the built-in default, as ZU_RT_ROOT is empty" : "ZU_RT_ROOT";
}

std::string rootPhrase() { return "the installation root " + rootDirectory() + " (from " + rootSource() + ")"; }

std::optional<std::string> rootProblem() {
  const std::string root = rootDirectory();
  struct stat info {};
  if (::stat(root.c_str(), &info) != 0) {
    // Saved first, because building the phrase may change errno.
    const int error = errno;
    return rootPhrase() + (error == ENOENT ? std::string(" does not exist") : ": " + std::string(std::strerror(error)));
  }
  if (!S_ISDIR(info.st_mode)) return rootPhrase() + " is not a directory";
  // stat needs no read permission on the directory itself, so only opening it shows whether it can
  // be listed.
  DIR* directory = ::opendir(root.c_str());
  if (directory == nullptr) return rootPhrase() + " cannot be listed: " + std::strerror(errno);
  ::closedir(directory);
  if (zusysq::isDirectory(registrationDirectory())) return std::nullopt;
  std::string problem = rootPhrase() + " has no system/shared/zuVarnok folder of registration files";
  if (const auto nearby = nearbyRoot(root)) problem += "; did you mean " + *nearby + "?";
  return problem;
}

}  // namespace zucli
