// SPDX-License-Identifier: MIT
#pragma once
// Where below the root the library and its services look for each kind of
// file, as native paths (mapped by the library's own path rules, so letter
// case below the root is resolved the way the library resolves it). A
// directory on the way that cannot be listed to resolve a name's case throws
// zufile::UnreadablePlace.
#include <string>

namespace zucli {

std::string rootDirectory();
// True when ZU_RT_ROOT chose the root, false for the built-in default.
bool rootFromEnvironment();
std::string registrationDirectory();
std::string versionFile(const std::string& driverName);
std::string errorsDirectory();
std::string deviceDescriptionDirectory();
std::string traditionalDaqFile();
std::string deviceCacheDirectory();

}  // namespace zucli
