// SPDX-License-Identifier: MIT
// Where the description file lives below the installation root.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace zuicfq {

// Joins components below dir, each resolved by zusysq::resolveEntry
// (platform/CaseLookup.h): a component missing in its exact case is matched
// case-insensitively, like the target's file system, and a directory that
// exists but cannot be listed for that throws zufile::UnreadablePlace.
std::string resolveBelow(std::string dir, std::initializer_list<std::string_view> components);

// <root>/system/zuicfq32/devices.ini, the root as zusysq::rootDirectory gives it.
std::string descriptionFilePath();

}  // namespace zuicfq
