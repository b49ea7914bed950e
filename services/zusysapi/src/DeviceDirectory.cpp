/*
 * Turns the description directory into parsed devices, reusing an earlier parse while a file's
 * status is unchanged. loadDevices lists and sorts the files, takes each device from the
 * process-wide cache or parses the file, and finally replaces the cache's content with what this
 * run added.
 */
#include "DeviceDirectory.h"

#include <sys/stat.h>

#include <algorithm>
#include <system_error>

#include "DescriptionCache.h"
#include "NoCase.h"
#include "ParsedFile.h"
#include "ServicePaths.h"
#include "Trace.h"

namespace zusys {

namespace fs = std::filesystem;

namespace {

struct DescriptionFile {
  fs::path path;
  struct stat info;
};

std::vector<DescriptionFile> listDescriptionFiles(const fs::path& dir) {
  std::vector<DescriptionFile> files;
  for (const std::string& name : entryNames(dir)) {
    if (!endsWithNoCase(name, ".ini")) continue;
    fs::path file = dir / name;
    // Taken before the file is read, so that a write after this point shows as a changed status at
    // the next lookup.
    struct stat info {};
    // stat follows links: a link to a regular file counts, a dangling one is skipped like a
    // directory named x.ini.
    if (::stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
      traceLine(file.string() + ": not a regular file; description skipped");
      continue;
    }
    files.push_back({std::move(file), info});
  }
  std::sort(files.begin(), files.end(), [](const DescriptionFile& a, const DescriptionFile& b) {
    return lessNoCase(a.path.filename().string(), b.path.filename().string());
  });
  return files;
}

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
    auto device = cache().find(file.path.string(), file.info);
    if (!device) {
      // A file that cannot be read or parsed is not kept, so it is read
      // (and reported) again next time.
      auto parsed = readParsedFile<DeviceDescription>(file.path, parseDeviceDescription, "description skipped");
      if (!parsed) continue;
      device = std::make_shared<const DeviceDescription>(std::move(*parsed));
    }
    // Cache hits are added again too, because keep replaces the whole map and would otherwise drop
    // them.
    reading.add(file.path.string(), file.info, device);
    devices.push_back(std::move(device));
  }
  cache().keep(std::move(reading));
  return devices;
}

}  // namespace zusys
