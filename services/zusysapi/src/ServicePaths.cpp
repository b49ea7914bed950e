// SPDX-License-Identifier: MIT
#include "ServicePaths.h"

#include <string>
#include <system_error>

#include "platform/CaseLookup.h"
#include "platform/StandardPaths.h"

namespace zusys {

namespace fs = std::filesystem;

fs::path installationRoot() {
  fs::path root = zusysq::rootDirectory();
  std::error_code error;
  fs::path absolute = fs::absolute(root, error);
  if (!error) root = absolute.lexically_normal();
  if (!root.has_filename() && root.has_parent_path()) root = root.parent_path();
  return root;
}

std::vector<std::string> entryNames(const fs::path& dir) { return zusysq::entryNames(dir.string()); }

std::optional<fs::path> resolveEntry(const fs::path& dir, std::string_view name) {
  auto entry = zusysq::resolveEntry(dir.string(), name);
  if (!entry) return std::nullopt;
  return fs::path(std::move(*entry));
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
