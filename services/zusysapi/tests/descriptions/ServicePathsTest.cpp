// SPDX-License-Identifier: MIT
// A name missing in its exact case, found in its folder's other cases: a
// settled folder's names are kept, and any change of the folder (an entry
// made, renamed or removed) is seen at the next look.
#include "ServicePaths.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "support/TempRoot.h"

namespace zusys {
namespace {

namespace fs = std::filesystem;

TEST(ServicePaths, ANameOfAnotherCaseIsFoundAsTheSettledFolderChanges) {
  zutest::TempRoot root;
  const fs::path folder = root.makeDirectory("service");
  std::ofstream(folder / "Hardware.INI") << "x";
  // Older than the two seconds after which its names are kept.
  std::this_thread::sleep_for(std::chrono::milliseconds(2100));
  const auto found = [&]() -> std::optional<std::string> {
    const auto entry = resolveEntry(folder, "hardware.ini");
    if (!entry) return std::nullopt;
    return entry->filename().string();
  };
  EXPECT_EQ(found(), "Hardware.INI");
  EXPECT_EQ(found(), "Hardware.INI");
  fs::rename(folder / "Hardware.INI", folder / "hardware.INI");
  EXPECT_EQ(found(), "hardware.INI");
  // The byte-smallest of several.
  std::ofstream(folder / "HARDWARE.ini") << "y";
  EXPECT_EQ(found(), "HARDWARE.ini");
  fs::remove(folder / "HARDWARE.ini");
  fs::remove(folder / "hardware.INI");
  EXPECT_EQ(found(), std::nullopt);
  std::ofstream(folder / "hardware.ini") << "z";
  EXPECT_EQ(found(), "hardware.ini");
}

}  // namespace
}  // namespace zusys
