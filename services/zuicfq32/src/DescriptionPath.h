// SPDX-License-Identifier: MIT
// Where the description file lives below the installation root.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace zuicfq {

// $ZU_RT_ROOT when set and not empty, else the build-time default.
std::string rootDirectory();

// Joins components below dir; a component missing in its exact case is
// matched case-insensitively, like the target's file system. A directory
// that exists but cannot be listed for that (EACCES, ENOTDIR for a file in
// its place, ELOOP, EMFILE, EIO, ...) throws zufile::UnreadablePlace.
std::string resolveBelow(std::string dir, std::initializer_list<std::string_view> components);

// <root>/system/zuicfq32/devices.ini
std::string descriptionFilePath();

}  // namespace zuicfq
