// SPDX-License-Identifier: MIT
// Where the service finds its files below the installation root.
#pragma once

#include <sys/stat.h>

#include <array>
#include <filesystem>
#include <optional>
#include <span>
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
// the process when out of memory.) A folder listed to find a name in
// another case keeps its names while it stands as it was
// (platform/ListedFolders.h): a name looked up there again costs one look
// at the folder.
std::vector<std::string> entryNames(const std::filesystem::path& dir);
std::optional<std::filesystem::path> resolveEntry(const std::filesystem::path& dir,
                                                  std::string_view name);

// dir/parts... when every part is there in its exact case, which is then
// what resolveBelow gives, at one look (lstat; stat into `status` when
// given, which the folder must then pass); nullopt else.
std::optional<std::filesystem::path> exactlyBelow(const std::filesystem::path& dir,
                                                  std::span<const std::string_view> parts,
                                                  struct stat* status = nullptr);

template <size_t N>
std::optional<std::filesystem::path> resolveBelow(std::filesystem::path dir,
                                                  const std::array<std::string_view, N>& parts) {
  if (auto exact = exactlyBelow(dir, parts)) return exact;
  for (std::string_view part : parts) {
    auto next = resolveEntry(dir, part);
    if (!next) return std::nullopt;
    dir = std::move(*next);
  }
  return dir;
}

// The service directory as resolveBelow finds it, with its status when it
// could be looked at (looked): one look when it is there in its exact case.
struct ServiceDirectory {
  std::filesystem::path path;
  struct stat status {};
  bool looked = false;
};
std::optional<ServiceDirectory> serviceDirectory(const std::filesystem::path& root);

// A file of that directory, resolved as above, taking the status just
// looked at for the folder's; nullopt when missing.
std::optional<std::filesystem::path> entryOf(const ServiceDirectory& dir, std::string_view name);

// A file of the service directory, resolved as above; nullopt when missing.
std::optional<std::filesystem::path> serviceFile(const std::filesystem::path& root,
                                                 std::string_view name);

bool isDirectory(const std::filesystem::path& path);

}  // namespace zusys
