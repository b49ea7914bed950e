// SPDX-License-Identifier: MIT
#include "DeviceDirectory.h"

#include <sys/stat.h>

#include <cstring>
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
  DescriptionCache::Reading reading;
  for (const auto& file : listDescriptionFiles(*dir)) {
    if (!file.regular) {
      const std::string why = file.gone != 0 ? std::strerror(file.gone) : "not a regular file";
      traceLine(file.path.string() + ": " + why + "; description skipped");
      continue;
    }
    auto device = cache().find(file.path.string(), file.info);
    if (!device) {
      // A file that cannot be read or parsed is not kept, so it is read
      // (and reported) again next time.
      auto parsed = readParsedFile<DeviceDescription>(file.path, parseDeviceDescription, "description skipped");
      if (!parsed) continue;
      device = std::make_shared<const DeviceDescription>(std::move(*parsed));
    }
    reading.add(file.path.string(), file.info, device);
    devices.push_back(std::move(device));
  }
  cache().keep(std::move(reading));
  return devices;
}

}  // namespace zusys
