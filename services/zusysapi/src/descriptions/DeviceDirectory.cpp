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

DeviceListing listDevices(const fs::path& root) {
  DeviceListing found;
  const auto dir = resolveBelow(root, kDevicesDirectory);
  if (!dir) return found;
  const std::shared_ptr<const DescriptionCache::Contents> kept = cache().contents();
  DescriptionCache::Reading reading;
  DescriptionListing listing = listDescriptionDirectory(*dir, Look::kUnlessRegular);
  found.files.reserve(listing.files.size());
  found.devices.reserve(listing.files.size());
  for (DescriptionFile& file : listing.files) {
    // Only a file the cache may hold is looked at before it is read: its
    // status tells whether the bytes kept are its own.
    if (!file.looked && kept && kept->knows(file.inode)) lookAt(listing, file);
    ListedDescriptionFile& listed = found.files.emplace_back(ListedDescriptionFile{file.name, file.gone, {}});
    if (file.looked && file.gone == 0) listed.version = zufile::FileVersion::of(file.info);
    if (!file.regular) {
      const std::string why = file.gone != 0 ? std::strerror(file.gone) : "not a regular file";
      traceLine(listing.pathOf(file).string() + ": " + why + "; description skipped");
      continue;
    }
    const std::optional<std::string_view> known = file.looked && kept ? kept->find(file.info) : std::nullopt;
    std::optional<DeviceDescription> device = known ? decodeDescription(*known) : std::nullopt;
    if (device) {
      reading.add(file.info, *known);
    } else {
      // A file that cannot be read or parsed is not kept, so it is read
      // (and reported) again next time.
      // Read by its entry, and with the status it was just listed with as
      // its status before the read, if it was looked at.
      const zufile::FileAt at{listing.directory.descriptor(), file.name.c_str(), file.looked ? &file.info : nullptr,
                              !file.looked};
      struct stat version {};
      device = readParsedFileAt<DeviceDescription>(
          at, [&] { return listing.pathOf(file); }, parseDeviceDescription, "description skipped", &version);
      if (!device) continue;
      listed.version = zufile::FileVersion::of(version);
      reading.add(version, encodeDescription(*device));
    }
    found.devices.push_back(std::make_shared<const DeviceDescription>(std::move(*device)));
  }
  cache().keep(std::move(reading));
  return found;
}

std::vector<ListedDescriptionFile> listDescriptionStatuses(const fs::path& root) {
  std::vector<ListedDescriptionFile> files;
  const auto dir = resolveBelow(root, kDevicesDirectory);
  if (!dir) return files;
  const DescriptionListing listing = listDescriptionDirectory(*dir, Look::kEveryFile);
  files.reserve(listing.files.size());
  for (const DescriptionFile& file : listing.files) {
    ListedDescriptionFile& listed = files.emplace_back(ListedDescriptionFile{file.name, file.gone, {}});
    if (file.looked && file.gone == 0) listed.version = zufile::FileVersion::of(file.info);
  }
  return files;
}

}  // namespace zusys
