// SPDX-License-Identifier: MIT
#include "zuslid/utilities/createDirectories.h"

#include <string>
#include <vector>

#include "platform/StandardPaths.h"
#include "zuerr/Codes.h"

namespace zuslid {

void createDirectories(const char* path, zuerr::Status& status) {
  if (status.isError() || path == nullptr) return;
  // Cut and create on the native form, never mapped again: a backslash
  // in the root's own name is a character, not a separator.
  std::string current = zusysq::nativePathToMake(path);
  std::vector<size_t> cuts;
  zuerr::Status attempt;
  zusysq::createNativeDirectory(current, current.c_str(), attempt);
  while (attempt.code == zuerr::codes::kResourceNotFound) {
    const size_t slash = current.find_last_of('/');
    if (slash == std::string::npos || slash == 0) break;
    cuts.push_back(current.size());
    current.resize(slash);
    zuerr::clear(attempt);
    zusysq::createNativeDirectory(current, current.c_str(), attempt);
  }
  if (attempt.isError()) {
    zuerr::merge(status, attempt);
    return;
  }
  const std::string full = zusysq::nativePathToMake(path);
  while (!cuts.empty() && !status.isError()) {
    current = full.substr(0, cuts.back());
    cuts.pop_back();
    zusysq::createNativeDirectory(current, current.c_str(), status);
  }
}

}  // namespace zuslid
