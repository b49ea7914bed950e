// SPDX-License-Identifier: MIT
// Reading a whole small file.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/SafeFile.h"

namespace zusys {

// The bytes of the regular file, or nullopt with the reason in why: it
// cannot be opened, is no regular file (a FIFO or a device is refused
// without waiting on it) or holds more than 16 MiB.
std::optional<std::string> readWholeFile(const std::filesystem::path& path, std::string& why);
// The same; error receives the errno of a file that exists but could not be
// opened or read (0 for one that is missing, not regular, too large or that
// kept changing while read).
std::optional<std::string> readWholeFile(const std::filesystem::path& path, std::string& why, int& error);
// The same for path's file as `at` names it in a directory held open;
// info, when given, receives the status of the version read.
std::optional<std::string> readWholeFile(const std::filesystem::path& path, std::string& why, int& error,
                                         const zufile::FileAt* at, struct stat* info = nullptr);

}  // namespace zusys
