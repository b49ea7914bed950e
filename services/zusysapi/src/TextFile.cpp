// SPDX-License-Identifier: MIT
#include "TextFile.h"

#include "platform/SafeFile.h"

namespace zusys {

std::optional<std::string> readWholeFile(const std::filesystem::path& path, std::string& why) {
  int error = 0;
  return readWholeFile(path, why, error);
}

std::optional<std::string> readWholeFile(const std::filesystem::path& path, std::string& why, int& error) {
  std::string text;
  zufile::Problem problem;
  error = 0;
  if (!zufile::readRegularFile(path.c_str(), zufile::kConfigurationFileLimit, text, problem)) {
    why = problem.describe();
    if (problem.placeFault()) error = problem.error;
    return std::nullopt;
  }
  return text;
}

}  // namespace zusys
