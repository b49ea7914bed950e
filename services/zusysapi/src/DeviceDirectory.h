// The simulated devices: every well-formed *.ini in the description directory.
#pragma once

#include <filesystem>
#include <memory>
#include <vector>

#include "DeviceDescription.h"

namespace zusys {

// Read afresh on every call, in case-insensitive file-name order; a file
// that cannot be read or parsed is reported in one trace line and skipped.
std::vector<std::shared_ptr<const DeviceDescription>> loadDevices(const std::filesystem::path& root);

}  // namespace zusys
