// SPDX-License-Identifier: MIT
// The real library file: an open keeps it loaded after its last dlclose.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>

namespace {

using Open = int32_t (*)(const char*, uint32_t*, int32_t*);

bool stillLoaded() {
  void* again = dlopen(ZU_LIBRARY_FILE, RTLD_NOW | RTLD_NOLOAD);
  if (again != nullptr) dlclose(again);
  return again != nullptr;
}

// Whether a plain load and close unloads the library. Asked in a child, so
// that this process loads it only for the open.
bool unloadsWhenClosed() {
  const pid_t child = fork();
  if (child == 0) {
    void* plain = dlopen(ZU_LIBRARY_FILE, RTLD_NOW | RTLD_LOCAL);
    if (plain == nullptr) _exit(2);
    dlclose(plain);
    _exit(stillLoaded() ? 1 : 0);
  }
  int result = -1;
  waitpid(child, &result, 0);
  return WIFEXITED(result) && WEXITSTATUS(result) == 0;
}

TEST(OpenSelfLoadLibrary, OpenKeepsTheLibraryLoaded) {
  if (!unloadsWhenClosed()) GTEST_SKIP() << "the loader keeps this build of the library anyway";

  void* library = dlopen(ZU_LIBRARY_FILE, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  auto open = reinterpret_cast<Open>(dlsym(library, "zuVarnok_OpenInstalledDevicesSession"));
  ASSERT_NE(open, nullptr);
  uint32_t handle = 0;
  int32_t count = 5;
  EXPECT_EQ(open(nullptr, &handle, &count), -250206);  // after the self-load
  EXPECT_EQ(count, 0);
  ASSERT_EQ(dlclose(library), 0);
  EXPECT_TRUE(stillLoaded());
}

}  // namespace
