#include "ServicePaths.h"

#include <cstdlib>
#include <string>
#include <system_error>

#include "NoCase.h"

namespace zusys {

namespace fs = std::filesystem;

fs::path installationRoot() {
  const char* variable = std::getenv("ZU_RT_ROOT");
  fs::path root = (variable != nullptr && *variable != 0) ? fs::path(variable) : fs::path(ZU_RT_DEFAULT_ROOT);
  std::error_code error;
  fs::path absolute = fs::absolute(root, error);
  if (!error) root = absolute.lexically_normal();
  if (!root.has_filename() && root.has_parent_path()) root = root.parent_path();
  return root;
}

std::optional<fs::path> resolveEntry(const fs::path& dir, std::string_view name) {
  std::error_code error;
  fs::path exact = dir / fs::path(std::string(name));
  if (fs::exists(fs::symlink_status(exact, error))) return exact;
  std::optional<fs::path> best;
  std::string bestName;
  for (fs::directory_iterator it(dir, error), end; !error && it != end; it.increment(error)) {
    std::string entry = it->path().filename().string();
    if (equalsNoCase(entry, name) && (!best || lessNoCase(entry, bestName))) {
      best = it->path();
      bestName = std::move(entry);
    }
  }
  return best;
}

std::optional<fs::path> serviceFile(const fs::path& root, std::string_view name) {
  const auto dir = resolveBelow(root, kServiceDirectory);
  if (!dir) return std::nullopt;
  return resolveEntry(*dir, name);
}

bool isDirectory(const fs::path& path) {
  std::error_code error;
  return fs::is_directory(path, error);
}

}  // namespace zusys
