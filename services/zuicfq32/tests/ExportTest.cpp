// SPDX-License-Identifier: MIT
// What a run-time loader finds in the library and in its fixture variant.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// Opens the built library and its fixture variant through dlopen and asks dlsym for each name in
// one shared list. Loaded holds the handle from constructor to destructor, and a test must assert
// ok() before it calls has().
const char* const kEntries[] = {"CfqGetCurrentConfiguration", "CfqIsCurrentConfigCurrent", "CfqDestroy",
                                "CfqGetDevice", "CfqGetObject", "CfqGetU32Attrib", "CfqGetCStringAttrib",
                                "CfqGetDeviceNumber", "CfqGetDevices"};

class Loaded {
 public:
  // RTLD_NOW makes an unresolved symbol fail the load here, not at a later call; RTLD_LOCAL keeps
  // the names out of the global scope.
  explicit Loaded(const char* path) : handle_(dlopen(path, RTLD_NOW | RTLD_LOCAL)) {}
  ~Loaded() {
    if (handle_) dlclose(handle_);
  }
  bool ok() const { return handle_ != nullptr; }
  // Needs a non-null handle: with glibc a null one means RTLD_DEFAULT, which searches the whole
  // process.
  bool has(const char* name) const { return dlsym(handle_, name) != nullptr; }

 private:
  void* handle_;
};

TEST(Zuicfq32Exports, TheLibraryHasTheNineEntryPointsByTheirPlainNames) {
  Loaded library(ZUICFQ32_LIBRARY);
  ASSERT_TRUE(library.ok()) << dlerror();
  for (const char* name : kEntries) EXPECT_TRUE(library.has(name)) << name;
  // The mangled form of zuicfq::ConfigurationStore::instance(). If that method is renamed, this
  // check passes without testing anything.
  EXPECT_FALSE(library.has("_ZN6zuicfq18ConfigurationStore8instanceEv")) << "internals stay hidden";
}

TEST(Zuicfq32Exports, TheFixtureVariantLacksOnlyGetDevice) {
  EXPECT_EQ(std::filesystem::path(ZUICFQ32_NOGETDEVICE_LIBRARY).filename(), "libzuicfq32.so");
  Loaded library(ZUICFQ32_NOGETDEVICE_LIBRARY);
  ASSERT_TRUE(library.ok()) << dlerror();
  // Compares whole names, so CfqGetDevices is still expected although it begins with CfqGetDevice.
  for (const char* name : kEntries) EXPECT_EQ(library.has(name), std::string(name) != "CfqGetDevice") << name;
}

}  // namespace
