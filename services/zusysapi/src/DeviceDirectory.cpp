#include "DeviceDirectory.h"

#include <algorithm>
#include <system_error>

#include "NoCase.h"
#include "ParsedFile.h"
#include "ServicePaths.h"
#include "Trace.h"

namespace zusys {

namespace fs = std::filesystem;

namespace {

std::vector<fs::path> listDescriptionFiles(const fs::path& dir) {
  std::vector<fs::path> files;
  std::error_code error;
  for (fs::directory_iterator it(dir, error), end; !error && it != end; it.increment(error)) {
    if (!endsWithNoCase(it->path().filename().string(), ".ini")) continue;
    std::error_code statError;
    if (!fs::is_regular_file(it->path(), statError)) {
      traceLine(it->path().string() + ": not a regular file; description skipped");
      continue;
    }
    files.push_back(it->path());
  }
  std::sort(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) {
    return lessNoCase(a.filename().string(), b.filename().string());
  });
  return files;
}

}  // namespace

std::vector<std::shared_ptr<const DeviceDescription>> loadDevices(const fs::path& root) {
  std::vector<std::shared_ptr<const DeviceDescription>> devices;
  const auto dir = resolveBelow(root, kDevicesDirectory);
  if (!dir) return devices;
  for (const auto& file : listDescriptionFiles(*dir)) {
    auto device =
        readParsedFile<DeviceDescription>(file, parseDeviceDescription, "description skipped");
    if (device) devices.push_back(std::make_shared<const DeviceDescription>(std::move(*device)));
  }
  return devices;
}

}  // namespace zusys
