#include "HardwareSettings.h"

#include "ParsedFile.h"
#include "ServicePaths.h"

namespace zusys {

namespace fs = std::filesystem;

namespace {

// The parsed file, or nullopt when it is missing or faulty.
template <class Result, class Parse>
std::optional<Result> loadFile(const fs::path& root, std::string_view name, Parse parse,
                               std::string_view consequence) {
  const auto file = serviceFile(root, name);
  if (!file) return std::nullopt;
  return readParsedFile<Result>(*file, parse, consequence);
}

}  // namespace

std::optional<HardwareConfig> loadHardwareConfig(const fs::path& root) {
  return loadFile<HardwareConfig>(root, kHardwareFile, parseHardwareConfig,
                                  "no hardware devices are listed");
}

std::optional<HardwareSettings> loadHardwareSettings(const fs::path& root) {
  auto config = loadHardwareConfig(root);
  if (!config) return std::nullopt;
  HardwareSettings settings{std::move(*config), {}, {}};
  if (auto chassis = loadFile<ChassisMap>(root, kChassisFile, parseChassisMap,
                                          "no device is placed in a chassis"))
    settings.chassis = std::move(*chassis);
  if (auto aliases =
          loadFile<Aliases>(root, kAliasesFile, parseAliases, "no device gets an alias"))
    settings.aliases = std::move(*aliases);
  return settings;
}

}  // namespace zusys
