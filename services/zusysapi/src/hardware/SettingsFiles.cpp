// SPDX-License-Identifier: MIT
#include "SettingsFiles.h"

namespace zusys {

namespace fs = std::filesystem;

namespace {

template <class Result>
SettingsFileCheck check(const fs::path& root, const SettingsFile<Result>& settings) {
  SettingsFileCheck result{settings.name, {}, false, std::nullopt, settings.consequence};
  if (const auto file = serviceFile(root, settings.name)) {
    result.path = *file;
    result.present = true;
    // Only a fault is kept; the parsed settings are dropped, since the check reports whether the
    // file is usable and not what it says.
    auto parsed = parseFile<Result>(*file, settings.parse);
    if (auto* fault = std::get_if<FileFault>(&parsed)) result.fault = std::move(*fault);
  } else {
    // The file was not found, so present stays false and the path only tells where it would be: in
    // the resolved service directory, or in the plain joined path when that does not resolve.
    const auto directory = resolveBelow(root, kServiceDirectory);
    fs::path service = root;
    for (std::string_view part : kServiceDirectory) service /= part;
    result.path = directory.value_or(service) / settings.name;
  }
  return result;
}

}  // namespace

std::array<SettingsFileCheck, 3> checkHardwareSettings(const fs::path& root) {
  return {check(root, kHardwareSettings), check(root, kChassisSettings), check(root, kAliasSettings)};
}

}  // namespace zusys
