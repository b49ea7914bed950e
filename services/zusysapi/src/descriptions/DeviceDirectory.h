// SPDX-License-Identifier: MIT
// The simulated devices: every well-formed *.ini in the description directory.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "DeviceDescription.h"
#include "platform/FileStatus.h"

namespace zusys {

// A *.ini file as one listing of the directory met it.
struct ListedDescriptionFile {
  std::string name;
  int gone = 0;                  // the errno of a file gone since the listing (or a dangling link)
  zufile::FileVersion version;   // the status its description was read or kept with; zero when gone
};

struct DeviceListing {
  std::vector<std::shared_ptr<const DeviceDescription>> devices;
  std::vector<ListedDescriptionFile> files;  // every one listed, in the devices' order
};

// As the directory holds them at the call, in case-insensitive file-name
// order; a file that cannot be parsed, is not a regular file, is gone
// since the listing or kept changing while it was read is reported in one
// trace line and skipped. A directory or file that exists but cannot be
// listed or read throws zufile::UnreadablePlace. A file whose status is as
// when it was last read is not read again (DescriptionCache); a file the
// cache cannot hold (another inode) is read without a look before.
DeviceListing listDevices(const std::filesystem::path& root);
// The files listDevices would list, each with its status now, and no
// description read: what listDevices gives as files when none of them
// changed since each was read (a file it could not read or parse has no
// status there, so it differs).
std::vector<ListedDescriptionFile> listDescriptionStatuses(const std::filesystem::path& root);

}  // namespace zusys
