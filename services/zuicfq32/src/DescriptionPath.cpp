// SPDX-License-Identifier: MIT
#include "DescriptionPath.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <new>
#include <optional>

#include "platform/SafeFile.h"
#include "platform/UnreadablePlace.h"

#include "Text.h"

#ifndef ZU_RT_DEFAULT_ROOT
#error "ZU_RT_DEFAULT_ROOT must name the default installation root"
#endif

namespace zuicfq {

namespace {

// The byte-wise smallest entry of dir equal to name ignoring case, so the
// choice does not depend on the directory's order.
std::optional<std::string> findNoCase(const std::string& dir, std::string_view name) {
  const std::unique_ptr<DIR, int (*)(DIR*)> stream(opendir(dir.c_str()), &closedir);
  if (!stream) {
    if (errno == ENOMEM) throw std::bad_alloc();
    if (zufile::meansAbsent(errno)) return std::nullopt;
    throw zufile::UnreadablePlace(dir, errno);
  }
  std::optional<std::string> best;
  for (;;) {
    errno = 0;
    const dirent* entry = readdir(stream.get());
    if (entry == nullptr) {
      // A listing cut short is no shorter directory.
      if (errno != 0) throw zufile::UnreadablePlace(dir, errno);
      break;
    }
    const std::string_view candidate = entry->d_name;
    if (equalsNoCase(candidate, name) && (!best || candidate < *best)) best = std::string(candidate);
  }
  return best;
}

}  // namespace

std::string rootDirectory() {
  const char* root = std::getenv("ZU_RT_ROOT");
  return root && *root ? root : ZU_RT_DEFAULT_ROOT;
}

std::string resolveBelow(std::string dir, std::initializer_list<std::string_view> components) {
  for (const std::string_view component : components) {
    std::string exact = dir + "/" + std::string(component);
    struct stat info;
    if (lstat(exact.c_str(), &info) != 0) {
      if (auto match = findNoCase(dir, component)) exact = dir + "/" + *match;
    }
    dir = std::move(exact);
  }
  return dir;
}

std::string descriptionFilePath() {
  return resolveBelow(rootDirectory(), {"system", "zuicfq32", "devices.ini"});
}

}  // namespace zuicfq
