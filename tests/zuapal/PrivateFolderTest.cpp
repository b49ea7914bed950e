// SPDX-License-Identifier: MIT
// Bare module names are found beside the code's own file first, then in the
// private folder "zuvarnok" beside it, where a system install keeps the
// services out of the loader's public directory.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/zuapal/tLibrary.h"
#include "platform/zudynlib/ModulePath.h"

namespace {

using Answer = int (*)();

TEST(PrivateFolder, BareNamesAreFoundBesideThenInThePrivateFolder) {
  const std::string folder = std::filesystem::canonical(ZU_PRIVATE_FOLDER_PROGRAM_DIR).string();
  ASSERT_EQ(zudynlib::ownModuleDirectory(), folder);
  const struct {
    const char* name;
    std::string file;
    int answer;
  } cases[] = {
      {"zudynfixture", folder + "/libzudynfixture.so", 1},  // beside wins over the private folder
      {"zudynprivateonly", folder + "/zuvarnok/libzudynprivateonly.so", 5},
      {"zudynprivateonly.dll", folder + "/zuvarnok/libzudynprivateonly.so", 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(zudynlib::mappedModuleFile(c.name), c.file);
    zuapal::tStatus status;
    zuapal::tLibrary library;
    library.load(c.name, status);
    ASSERT_TRUE(library.loaded()) << status.code;
    void* answer = library.getSymbol("zuFixtureAnswer", status);
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(reinterpret_cast<Answer>(answer)(), c.answer);
  }
}

}  // namespace
