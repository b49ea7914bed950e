// SPDX-License-Identifier: MIT
#include "DeviceDirectory.h"

#include <sys/stat.h>

#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "DescriptionCache.h"
#include "DescriptionFiles.h"
#include "ParsedFile.h"
#include "ServicePaths.h"
#include "Trace.h"

namespace zusys {

namespace fs = std::filesystem;

namespace {

DescriptionCache& cache() {
  static DescriptionCache descriptions;
  return descriptions;
}

}  // namespace

std::vector<std::shared_ptr<const DeviceDescription>> loadDevices(const fs::path& root) {
  std::vector<std::shared_ptr<const DeviceDescription>> devices;
  const auto dir = resolveBelow(root, kDevicesDirectory);
  if (!dir) return devices;
  const std::shared_ptr<const DescriptionCache::Contents> kept = cache().contents();
  DescriptionCache::Reading reading;
  std::string text;
  for (const auto& file : listDescriptionFiles(*dir)) {
    if (!file.regular) {
      const std::string why = file.gone != 0 ? std::strerror(file.gone) : "not a regular file";
      traceLine(file.path.string() + ": " + why + "; description skipped");
      continue;
    }
    std::optional<DeviceDescription> parsed;
    const std::optional<std::string_view> known = kept ? kept->find(file.info) : std::nullopt;
    if (known) {
      // Parsed once before, so it parses again.
      if (auto again = parseDeviceDescription(*known); auto* device = std::get_if<DeviceDescription>(&again)) {
        parsed = std::move(*device);
      }
    }
    if (parsed) {
      reading.add(file.info, *known);
    } else {
      // A file that cannot be read or parsed is not kept, so it is read
      // (and reported) again next time.
      parsed = readParsedFile<DeviceDescription>(file.path, parseDeviceDescription, "description skipped", &text);
      if (!parsed) continue;
      reading.add(file.info, text);
    }
    devices.push_back(std::make_shared<const DeviceDescription>(std::move(*parsed)));
  }
  cache().keep(std::move(reading));
  return devices;
}

}  // namespace zusys
