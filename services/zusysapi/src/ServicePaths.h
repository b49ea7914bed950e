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

// The root of the path rules (zusysq::rootDirectory), made absolute.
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

// zusysq::entryNames and zusysq::resolveEntry (platform/CaseLookup.h) over
// paths: a dir that exists but cannot be listed throws
// zufile::UnreadablePlace. (std::filesystem's directory iterator would end
// the process when out of memory.)
std::vector<std::string> entryNames(const std::filesystem::path& dir);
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
