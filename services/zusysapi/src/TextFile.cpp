#include "TextFile.h"

#include "platform/SafeFile.h"

namespace zusys {

std::optional<std::string> readWholeFile(const std::filesystem::path& path, std::string& why) {
  std::string text;
  zufile::Problem problem;
  if (!zufile::readRegularFile(path.c_str(), zufile::kConfigurationFileLimit, text, problem)) {
    why = problem.describe();
    return std::nullopt;
  }
  return text;
}

}  // namespace zusys
