// SPDX-License-Identifier: MIT
#pragma once
// Reading a data file named by a target or a native path.
#include <string>
#include <string_view>

#include "platform/SafeFile.h"

namespace zusysq {

// The whole content of the regular file a target path names, at most
// zufile::kConfigurationFileLimit bytes. False, with the reason, when it
// cannot be opened, is not a regular file (a directory opens for reading
// here, where the target refuses it; a FIFO would block) or is larger.
bool readRegularFile(std::string_view targetPath, std::string& out, zufile::Problem& problem);
// The same for a native path, taken as it is (a '\' in it is part of a name).
bool readNativeRegularFile(const std::string& nativePath, std::string& out, zufile::Problem& problem);

}  // namespace zusysq
