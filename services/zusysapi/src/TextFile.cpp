// SPDX-License-Identifier: MIT
#include "TextFile.h"

#include "platform/SafeFile.h"

namespace zusys {

// Reads a whole regular file through zufile::readRegularFile and turns a failure into a text in
// why. The shorter overloads forward to the longest one, which does the work, with a throwaway
// error or a null at.
std::optional<std::string> readWholeFile(const std::filesystem::path& path, std::string& why) {
  int error = 0;
  return readWholeFile(path, why, error);
}

std::optional<std::string> readWholeFile(const std::filesystem::path& path, std::string& why, int& error) {
  return readWholeFile(path, why, error, nullptr);
}

std::optional<std::string> readWholeFile(const std::filesystem::path& path, std::string& why, int& error,
                                         const zufile::FileAt* at, struct stat* info) {
  std::string text;
  zufile::Problem problem;
  error = 0;
  const zufile::FileAt file = at != nullptr ? *at : zufile::FileAt{AT_FDCWD, path.c_str()};
  if (!zufile::readRegularFile(file, zufile::kConfigurationFileLimit, text, problem, info)) {
    why = problem.describe();
    // Other failures leave error at the 0 set above, so callers must test the returned optional,
    // not error.
    if (problem.placeFault()) error = problem.error;
    return std::nullopt;
  }
  return text;
}

}  // namespace zusys
