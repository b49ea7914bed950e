// SPDX-License-Identifier: MIT
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/zuapal/tLibrary.h"
#include "platform/zudynlib/ModulePath.h"
#include "platform/zudynlib/zudynlib.h"
#include "support/ContextText.h"
#include "support/OddFiles.h"
#include "support/TempRoot.h"
#include "zuerr/Status.h"

namespace {

using Answer = int (*)();

// Calls the resolved function. A null address gives -1, which no fixture library is expected to
// answer, so a failed lookup shows up as a wrong answer instead of a crash.
int answerOf(void* address) { return address != nullptr ? reinterpret_cast<Answer>(address)() : -1; }

TEST(Zudynlib, MissingLibraryReportsPathAndErrno) {
  // The second entry is a bare name: the loader is asked for it with "lib" in front and ".so"
  // behind, while the path in the error stays as the caller wrote it.
  const struct {
    const char* path;
    const char* loaderText;
  } cases[] = {
      {"/nonexistent/dir/libnothing.so", "libnothing.so: cannot open shared object file"},
      {"noSuchModuleAnywhere", "libnoSuchModuleAnywhere.so: cannot open shared object file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    zuerr::Status status;
    EXPECT_EQ(zudynlib_load(c.path, status), nullptr);
    EXPECT_EQ(status.code, -52005);
    const std::string context = zutest::withoutLocation(status.contextText());
    // Finding the prefix at position 0 means that the context starts with it. The comparison stops
    // before the loader's own message, which is checked separately; code 2 is ENOENT.
    EXPECT_EQ(context.rfind(std::string(R"({"error_constant":"zuapalerr_invalidParameter",)"
                                        R"("zudynlib_debug":{"debug":"failed to zudynlib_load library",)"
                                        R"("path":")") +
                                c.path +
                                R"("},"internal_error":{"api":"errno","code":2,"string":")",
                            0),
              0u)
        << context;
    EXPECT_NE(context.find(c.loaderText), std::string::npos) << context;
    EXPECT_NE(std::string(status.contextText()).find(R"("component":"zuVarnok")"), std::string::npos);

    // The status already holds the error: nothing more happens.
    const std::string before = status.contextText();
    // This file can be loaded, so the null result shows that the error already in the status
    // stopped the call. The unchanged context shows that nothing was added either.
    EXPECT_EQ(zudynlib_load(ZU_FIXTURE_BESIDE, status), nullptr);
    EXPECT_EQ(zudynlib_symbol(nullptr, "x", status), nullptr);
    EXPECT_EQ(status.contextText(), before);
  }
}

TEST(Zudynlib, AMissingTargetPathIsNamedByItsNativeFile) {
  zutest::TempRoot root;
  zuerr::Status status;
  EXPECT_EQ(zudynlib_load("C:\\ZU-RT\\SYSTEM\\plugin.dll", status), nullptr);
  // The drive and ZU-RT prefix become the root and ".dll" becomes ".so". No SYSTEM folder exists
  // here, so that part keeps the caller's spelling.
  EXPECT_NE(std::string(status.contextText()).find(R"("path":")" + (root / "SYSTEM/plugin.so").string() + "\""),
            std::string::npos)
      << status.contextText();
}

// The loader would open a FIFO below the root and wait on it for ever.
TEST(Zudynlib, AFifoInPlaceOfALibraryIsRefusedAtOnce) {
  zutest::TempRoot root;
  zutest::makeFifo(root / "system/zuxlator.so");
  zuerr::Status status;
  EXPECT_EQ(zudynlib_load("c:\\zu-rt\\system\\zuxlator.dll", status), nullptr);
  EXPECT_EQ(status.code, -52005);
  const std::string context = status.contextText();
  // Code 22 is EINVAL, not the 2 of a missing file: the FIFO was found and rejected for its type
  // before the loader could open it.
  EXPECT_NE(context.find(R"("internal_error":{"api":"errno","code":22,")"), std::string::npos) << context;
  EXPECT_NE(context.find("zuxlator.so: not a regular file"), std::string::npos) << context;
}

TEST(Zudynlib, LoadsResolvesAndUnloads) {
  zuerr::Status status;
  void* module = zudynlib_load("zudynfixture", status);
  ASSERT_NE(module, nullptr) << status.contextText();
  // The answer 1 identifies the copy of the fixture that lies beside the library.
  EXPECT_EQ(answerOf(zudynlib_symbol(module, "zuFixtureAnswer", status)), 1);

  EXPECT_EQ(zudynlib_symbol(module, "notExported", status), nullptr);
  EXPECT_EQ(status.code, -52005);
  const std::string context = zutest::withoutLocation(status.contextText());
  // The prefix ends before the errno value, so the test does not depend on what a failed symbol
  // lookup leaves there.
  EXPECT_EQ(context.rfind(R"({"error_constant":"zuapalerr_invalidParameter",)"
                          R"("zudynlib_debug":{"zudynlib_symbol":"notExported"},)"
                          R"("internal_error":{"api":"errno",)",
                          0),
            0u)
      << context;
  // Different first and last positions mean that the name occurs at least twice.
  EXPECT_NE(context.find("notExported"), context.rfind("notExported"));  // also in the loader text
  EXPECT_TRUE(zudynlib_unload(module));
  EXPECT_FALSE(zudynlib_unload(nullptr));
}

TEST(ModulePath, BareNamesPreferTheLibraryFolder) {
  // The core lives in this program, so "beside the library" is its folder.
  EXPECT_EQ(zudynlib::ownModuleDirectory(), std::filesystem::canonical(ZU_BUILD_BIN_DIR).string());
  // The fixtures export the same function with different answers, so the number tells which file
  // was really loaded: 1 for the copy beside the library, 3 for the one that only the loader's
  // search finds.
  const struct {
    const char* name;
    int answer;
  } cases[] = {
      {"zudynfixture", 1},         // beside, ahead of the loader's copy
      {"zudynfixture.dll", 1},     // a bare ".dll" name is the same module
      {"zudynloaderonly", 3},      // by the loader's rules (run path)
      {"libzudynloaderonly.so", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Status and library are new for each case, because an error left by one case would stop the
    // calls of the next.
    zuapal::tStatus status;
    zuapal::tLibrary library;
    library.load(c.name, status);
    ASSERT_TRUE(library.loaded());
    EXPECT_EQ(answerOf(library.getSymbol("zuFixtureAnswer", status)), c.answer);
    EXPECT_EQ(status.code, 0);
  }
}

TEST(ModulePath, DllPathsGoThroughTheRoot) {
  zutest::TempRoot root;
  // The folder is created as "System" but asked for as "SYSTEM" and "system" below. Both must find
  // it, and the mapped path must carry the spelling on disk.
  root.makeDirectory("System");
  std::filesystem::copy_file(ZU_FIXTURE_BESIDE, root / "System/plugin.so");
  EXPECT_EQ(zudynlib::mappedModuleFile("c:\\zu-rt\\SYSTEM\\plugin.dll"),
            (root / "System/plugin.so").string());
  zuerr::Status status;
  void* module = zudynlib_load("C:\\ZU-RT\\system\\plugin.dll", status);
  ASSERT_NE(module, nullptr) << status.contextText();
  EXPECT_EQ(answerOf(zudynlib_symbol(module, "zuFixtureAnswer", status)), 1);
  // Unloaded while the root that holds plugin.so still exists.
  zudynlib_unload(module);
}

TEST(ModulePath, OwnNameIsTheModuleOfTheCode) {
  EXPECT_EQ(zudynlib::mappedModuleFile("zuVarnok"), "");  // the program itself
  zuapal::tStatus status;
  zuapal::tLibrary library;
  // The empty mapped name is a valid target here, not a missing file, so the load succeeds without
  // a library of that name.
  library.load("zuVarnok", status);
  EXPECT_TRUE(library.loaded());
  EXPECT_EQ(status.code, 0);
}

TEST(TLibrary, FailuresGiveInvalidParameter) {
  zuapal::tStatus status;
  zuapal::tLibrary unloaded;
  // Nothing was ever loaded into this object, yet the lookup reports an error through the status,
  // with component and line filled in.
  EXPECT_EQ(unloaded.getSymbol("zuFixtureAnswer", status), nullptr);
  EXPECT_EQ(status.code, -52005);
  EXPECT_STREQ(status.component, "zuVarnok");
  EXPECT_NE(status.line, 0u);

  zuapal::tStatus loadStatus;
  zuapal::tLibrary missing;
  missing.load("noSuchModuleAnywhere", loadStatus);
  EXPECT_FALSE(missing.loaded());
  EXPECT_EQ(loadStatus.code, -52005);
  // Both failures would give -52005, so the code could not show a second write. The line can: it
  // must still be the one recorded by the failed load.
  const uint32_t line = loadStatus.line;
  // Already failed: the second failure adds nothing.
  EXPECT_EQ(missing.getSymbol("zuFixtureAnswer", loadStatus), nullptr);
  EXPECT_EQ(loadStatus.line, line);

  zuapal::tStatus symbolStatus;
  zuapal::tLibrary fixture;
  fixture.load("zudynfixture", symbolStatus);
  // A missing symbol in a library gives the same code as a missing library, so callers cannot tell
  // the two apart by the code.
  EXPECT_EQ(fixture.getSymbol("notExported", symbolStatus), nullptr);
  EXPECT_EQ(symbolStatus.code, -52005);
}

}  // namespace
