// SPDX-License-Identifier: MIT
// A parsed description in a few bytes, for the cache that keeps every
// description file's contents for the life of the process: numbers as
// variable-length integers, texts of ASCII one byte a character, the
// number of properties before them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "DeviceDescription.h"

namespace zusys {

std::string encodeDescription(const DeviceDescription& device);
// The description encoded, or nullopt for bytes no encoding gave.
std::optional<DeviceDescription> decodeDescription(std::string_view bytes);

}  // namespace zusys
