// SPDX-License-Identifier: MIT
#pragma once
// How module names of the target map to files here: "zuVarnok" is this
// library's own file; a bare name is lib<name>.so, first beside this
// library, then in its private folder "zuvarnok" beside it (where a system
// install keeps the services, out of the loader's public directory), then by
// the loader's rules; a ".dll" path goes through the root with ".so" in its
// place.
#include <string>

namespace zudynlib {

inline constexpr const char* kOwnModuleName = "zuVarnok";
inline constexpr const char* kPrivateModuleDirectory = "zuvarnok";

// The file of the module that contains this code (libzuVarnok.so, or the
// program when the core is linked into it).
std::string ownModuleFile();
std::string ownModuleDirectory();

// dlopen of the mapped name; null on failure, errno as the loader left it
// and the loader's message in *errorText.
void* openModule(const char* name, std::string* errorText = nullptr);

// The file name openModule hands to the loader ("" for the program itself).
std::string mappedModuleFile(const char* name);

}  // namespace zudynlib
