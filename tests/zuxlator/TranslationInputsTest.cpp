// SPDX-License-Identifier: MIT
#include "zuxlator/TranslationInputs.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "support/TempRoot.h"

namespace {

namespace fs = std::filesystem;

// A directory changed within the clock tick is told by its entries' names,
// so an answer read below it may be kept (the root just after the first open
// made the device cache in it); a file changed then still keeps none.
TEST(TranslationInputs, AYoungDirectoryIsToldByItsNames) {
  zutest::TempRoot root;
  root.write("system/errors/a.txt", "a");
  root.write("system/errors/b.txt", "b");
  // Older than any clock tick: only what each case changes is young.
  std::this_thread::sleep_for(std::chrono::milliseconds(2100));

  struct Case {
    const char* name;
    std::function<void()> before;  // what is changed before the read
    const char* read;              // the path read, below the root
    bool kept;
    std::function<void()> after;  // a change right after, within the tick as a rule
  };
  const Case cases[] = {
      {"an entry made in the root", [&] { root.makeDirectory("Shared Memory/slid"); }, "system/errors/a.txt", true,
       [&] { root.makeDirectory("SYSTEM"); }},
      {"an entry of the root renamed", [&] { root.makeDirectory("x"); }, "system/errors/a.txt", true,
       [&] { fs::rename(root / "x", root / "y"); }},
      {"an entry of the directory read removed", [&] { root.write("system/errors/c.txt", "c"); },
       "system/errors", true, [&] { fs::remove(root / "system/errors/b.txt"); }},
      {"the file read written", [&] { root.write("system/errors/a.txt", "A"); }, "system/errors/a.txt", false,
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.before();
    zuxlator::TranslationInputs inputs;
    zuxlator::TranslationInputs::noteRead((root / c.read).string());
    EXPECT_EQ(inputs.finish(), c.kept);
    if (!c.kept) continue;
    EXPECT_TRUE(inputs.unchanged());
    c.after();
    EXPECT_FALSE(inputs.unchanged());
  }
}

}  // namespace
