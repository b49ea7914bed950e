// SPDX-License-Identifier: MIT
#include "HardwareSettings.h"

#include "ParsedFile.h"
#include "SettingsFiles.h"

namespace zusys {

namespace fs = std::filesystem;

namespace {

// The parsed file, or nullopt when it is missing or faulty.
template <class Result>
std::optional<Result> loadFile(const fs::path& root, const SettingsFile<Result>& settings) {
  // The settings object carries the file's name, its parser and the consequence passed on to
  // readParsedFile, so one function serves all three files.
  const auto file = serviceFile(root, settings.name);
  if (!file) return std::nullopt;
  return readParsedFile<Result>(*file, settings.parse, settings.consequence);
}

}  // namespace

std::optional<HardwareConfig> loadHardwareConfig(const fs::path& root) {
  return loadFile(root, kHardwareSettings);
}

std::optional<HardwareSettings> loadHardwareSettings(const fs::path& root) {
  // hardware.ini comes first: without a usable one the other two files are not opened.
  auto config = loadHardwareConfig(root);
  if (!config) return std::nullopt;
  HardwareSettings settings{std::move(*config), {}, {}};
  // Both start out empty and are replaced only on success, so a fault in one leaves the other in
  // force.
  if (auto chassis = loadFile(root, kChassisSettings)) settings.chassis = std::move(*chassis);
  if (auto aliases = loadFile(root, kAliasSettings)) settings.aliases = std::move(*aliases);
  return settings;
}

}  // namespace zusys
