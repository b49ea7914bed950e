// SPDX-License-Identifier: MIT
// The simulated devices: every well-formed *.ini in the description directory.
#pragma once

#include <filesystem>
#include <memory>
#include <vector>

#include "DeviceDescription.h"

namespace zusys {

// As the directory holds them at the call, in case-insensitive file-name
// order; a file that cannot be parsed, is not a regular file, is gone
// since the listing or kept changing while it was read is reported in one
// trace line and skipped. A directory or file that exists but cannot be
// listed or read throws zufile::UnreadablePlace. A file whose status is as when it was last read is not read
// again (DescriptionCache).
std::vector<std::shared_ptr<const DeviceDescription>> loadDevices(const std::filesystem::path& root);

}  // namespace zusys
