// SPDX-License-Identifier: MIT
#pragma once
// The target's standard directories, directory creation, and the mapping of
// target paths ("C:\ZU-RT\...") onto this machine's file system.
#include <string>
#include <string_view>

#include "platform/BasicString.h"
#include "zuerr/Status.h"

namespace zusysq {

// Target values: backslashes, no trailing separator.
inline constexpr const char* kZuShared32Dir = "C:\\ZU-RT\\SYSTEM";
inline constexpr const char* kZuSharedDir = "C:\\ZU-RT\\SYSTEM";
inline constexpr const char* kCommonAppDataDir = "C:\\ZU-RT";
inline constexpr const char* kTempDir = "c:\\temp";

// The places the library and its services read below the shared directory
// (kZuShared32Dir), and the device cache's below the root; the doctor
// checks the same ones.
inline constexpr const char* kRegistrationSubdirectory = "\\shared\\zuVarnok";
inline constexpr const char* kVersionSubdirectory = "\\shared\\zuVarnok\\version";  // <driver name>.txt
inline constexpr const char* kErrorsSubdirectory = "\\errors";
inline constexpr const char* kSysApiDevicesSubdirectory = "\\zusysapi\\devices";
inline constexpr const char* kCfqDescriptionSubpath = "\\zuicfq32\\devices.ini";
inline constexpr const char* kDeviceCacheDirectory = "C:\\ZU-RT\\Shared Memory\\slid";

// Each leaves out unchanged when the status already holds an error.
void zuShared32Dir(std::string& out, zuerr::Status& status);
void zuSharedDir(std::string& out, zuerr::Status& status);
void commonAppDataDir(std::string& out, zuerr::Status& status);
void tempDir(std::string& out, zuerr::Status& status);
void zuShared32Dir(zuhtl::BasicString& out, zuerr::Status& status);
void zuSharedDir(zuhtl::BasicString& out, zuerr::Status& status);
void commonAppDataDir(zuhtl::BasicString& out, zuerr::Status& status);
void tempDir(zuhtl::BasicString& out, zuerr::Status& status);

// The value of a standard path by its variable name ("_zuShared32Dir"...),
// or null for an unknown name.
const char* standardPath(std::string_view name);

// Creates the one directory `path` (a target path) names; its parent must
// exist. An existing directory is success with *existed set to true.
void createDirectory(const char* path, zuerr::Status& status, bool* existed = nullptr);
// The same for a path already native: taken as it is, so a backslash is a
// character of a name. `path` is the text the reports show.
void createNativeDirectory(const std::string& native, const char* path, zuerr::Status& status,
                           bool* existed = nullptr);

// The native path of a target path: "C:\ZU-RT" (any case, either separator)
// goes under the root ($ZU_RT_ROOT, else the build default), "c:\temp" under
// the system temporary directory, anything else passes with '\' turned into
// '/'. Below a mapped prefix, a component missing in the exact case is
// resolved case-insensitively against its directory's entries. A
// directory on the way that exists but cannot be listed (a file where a
// directory should be, no permission, a link loop, no descriptor left)
// raises -52006 naming it and the errno: only a missing one means that the
// rest of the path is missing too.
std::string nativePath(std::string_view targetPath);

// The same for a path that is about to be made: a file where one of its
// directories should be raises nothing here, since the maker meets it
// (mkdir or openat answers ENOTDIR there) and reports it as its own
// failure. Any other unlistable directory raises as above.
std::string nativePathToMake(std::string_view targetPath);

// The directory "C:\ZU-RT" maps to, without a trailing separator.
std::string rootDirectory();

}  // namespace zusysq
