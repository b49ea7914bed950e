// SPDX-License-Identifier: MIT
// The library exports exactly its public functions and the lister's
// interface, nothing else.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <set>
#include <sstream>
#include <string>

namespace {

// Runs nm on the built library, collects the names it defines for the dynamic linker and compares
// them with a fixed list. Each output line is split into address, type and name, and the name is
// cut at the first '@' to drop a symbol version. If the command cannot be started the set stays
// empty, which makes the comparison fail instead of passing unnoticed.
std::set<std::string> definedDynamicSymbols(const std::string& library) {
  const std::string command = "nm -D --defined-only " + library;
  FILE* pipe = ::popen(command.c_str(), "r");
  std::set<std::string> names;
  if (pipe == nullptr) return names;
  std::array<char, 512> line{};
  while (std::fgets(line.data(), line.size(), pipe) != nullptr) {
    std::istringstream fields(line.data());
    std::string address, type, name;
    if (fields >> address >> type >> name) names.insert(name.substr(0, name.find('@')));
  }
  ::pclose(pipe);
  return names;
}

}  // namespace

TEST(Exports, ExactlyThePublicFunctions) {
  // A new public function needs an entry here; the order does not matter, since both sides are
  // sets.
  const std::set<std::string> expected = {
      "zuVarnok_OpenInstalledDevicesSession",
      "zuVarnok_OpenSupportedDevicesSession",
      "zuVarnok_GetInstalledDeviceAttributeViInt32",
      "zuVarnok_GetInstalledDeviceAttributeViString",
      "zuVarnok_IsConfigurationCurrent",
      "zuVarnok_CloseInstalledDevicesSession",
      "zuVarnok_GetVISAResourceName",
      "zuVarnok_GetExtendedErrorInfo",
      "zuVarnok_OpenInstalledDevicesSession_Wirebench",
      "zuVarnok_OpenSupportedDevicesSession_Wirebench",
      "zuVarnok_CloseInstalledDevicesSession_Wirebench",
      "zuVarnok_GetInstalledDeviceAttributeViString_Wirebench",
      "zuVarnok_GetInstalledDeviceAttributeViInt32_Wirebench",
      "zuVarnok_OpenInstalledDevicesSession_WB",
      "zuVarnok_CloseInstalledDevicesSession_WB",
      "zuVarnok_GetInstalledDeviceAttributeViString_WB",
      "zuVarnok_GetInstalledDeviceAttributeViInt32_WB",
      // The lister's interface inside the library, in no public header.
      "zuVarnokInternal_ListerInterface",
  };
  std::set<std::string> actual = definedDynamicSymbols(std::string(ZU_BUILD_LIB_DIR) + "/libzuVarnok.so");
  // The version node the linker script defines is not a function.
  actual.erase("");
  // Equality works both ways: an extra export fails the test just as a missing one does.
  EXPECT_EQ(actual, expected);
}
