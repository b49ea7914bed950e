// SPDX-License-Identifier: MIT
#include "DeviceDirectory.h"

#include <sys/stat.h>

#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "DescriptionCache.h"
#include "DescriptionEncoding.h"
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
  const DescriptionListing listing = listDescriptionDirectory(*dir);
  for (const auto& file : listing.files) {
    if (!file.regular) {
      const std::string why = file.gone != 0 ? std::strerror(file.gone) : "not a regular file";
      traceLine(file.path.string() + ": " + why + "; description skipped");
      continue;
    }
    const std::optional<std::string_view> known = kept ? kept->find(file.info) : std::nullopt;
    std::optional<DeviceDescription> device = known ? decodeDescription(*known) : std::nullopt;
    if (device) {
      reading.add(file.info, *known);
    } else {
      // A file that cannot be read or parsed is not kept, so it is read
      // (and reported) again next time.
      // Read by its entry, and with the status it was just listed with as
      // its status before the read.
      const zufile::FileAt at{listing.directory.descriptor(), file.name.c_str(), &file.info};
      device = readParsedFile<DeviceDescription>(file.path, parseDeviceDescription, "description skipped", &at);
      if (!device) continue;
      reading.add(file.info, encodeDescription(*device));
    }
    devices.push_back(std::make_shared<const DeviceDescription>(std::move(*device)));
  }
  cache().keep(std::move(reading));
  return devices;
}

}  // namespace zusys
