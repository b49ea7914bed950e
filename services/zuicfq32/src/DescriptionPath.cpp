#include "DescriptionPath.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstdlib>
#include <optional>

#include "Text.h"

#ifndef ZU_RT_DEFAULT_ROOT
#error "ZU_RT_DEFAULT_ROOT must name the default installation root"
#endif

namespace zuicfq {

namespace {

// The byte-wise smallest entry of dir equal to name ignoring case, so the
// choice does not depend on the directory's order.
std::optional<std::string> findNoCase(const std::string& dir, std::string_view name) {
  DIR* stream = opendir(dir.c_str());
  if (!stream) return std::nullopt;
  std::optional<std::string> best;
  while (const dirent* entry = readdir(stream)) {
    const std::string_view candidate = entry->d_name;
    if (equalsNoCase(candidate, name) && (!best || candidate < *best)) best = std::string(candidate);
  }
  closedir(stream);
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
