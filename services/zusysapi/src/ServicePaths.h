// SPDX-License-Identifier: MIT
// Where the service finds its files below the installation root.
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zusys {

// $ZU_RT_ROOT when set and not empty, else the build-time default; made
// absolute, without a trailing separator.
std::filesystem::path installationRoot();

// The components of the description directory below the root.
inline constexpr std::array<std::string_view, 3> kDevicesDirectory{"system", "zusysapi", "devices"};
inline constexpr std::array<std::string_view, 2> kServiceDirectory{"system", "zusysapi"};
inline constexpr std::string_view kServiceSwitchesFile = "service.ini";
// The hardware expert's settings, in the service directory.
inline constexpr std::string_view kHardwareFile = "hardware.ini";
inline constexpr std::string_view kChassisFile = "chassis.ini";
inline constexpr std::string_view kAliasesFile = "aliases.ini";
inline constexpr std::array<std::string_view, 3> kHardwareSettingsFiles{kHardwareFile, kChassisFile,
                                                                        kAliasesFile};

// The names of dir's entries, "." and ".." left out; none when dir does not
// exist. A dir that exists but cannot be listed (EACCES, ENOTDIR for a file
// in its place, ELOOP, EMFILE, EIO, ...) throws zufile::UnreadablePlace:
// nothing below it can be known. Out of memory throws std::bad_alloc:
// std::filesystem's directory iterator would end the process instead.
std::vector<std::string> entryNames(const std::filesystem::path& dir);

// The entry of dir called name: the exact name when it exists, else the
// first entry (in case-insensitive order) whose name differs only in case;
// throws as entryNames when dir has to be listed and cannot be.
std::optional<std::filesystem::path> resolveEntry(const std::filesystem::path& dir,
                                                  std::string_view name);

template <size_t N>
std::optional<std::filesystem::path> resolveBelow(std::filesystem::path dir,
                                                  const std::array<std::string_view, N>& parts) {
  for (std::string_view part : parts) {
    auto next = resolveEntry(dir, part);
    if (!next) return std::nullopt;
    dir = std::move(*next);
  }
  return dir;
}

// A file of the service directory, resolved as above; nullopt when missing.
std::optional<std::filesystem::path> serviceFile(const std::filesystem::path& root,
                                                 std::string_view name);

bool isDirectory(const std::filesystem::path& path);

}  // namespace zusys
