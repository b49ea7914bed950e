// SPDX-License-Identifier: MIT
// Run by ErrorTextBench in a fresh process over $ZU_RT_ROOT. `ErrorTextProbe
// error DRIVER`: an open of DRIVER fails, then the first
// zuVarnok_GetExtendedErrorInfo of the process is timed. `ErrorTextProbe
// lua`: the first Lua state of the process (luaL_newstate, luaL_openlibs,
// lua_close) is timed. Prints the seconds.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <lua.hpp>
#include <vector>

#include "zuVarnok.h"

int main(int argc, char** argv) {
  using clock = std::chrono::steady_clock;
  if (argc == 2 && std::strcmp(argv[1], "lua") == 0) {
    const auto start = clock::now();
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    lua_close(L);
    std::printf("%.9f\n", std::chrono::duration<double>(clock::now() - start).count());
    return 0;
  }
  if (argc != 3 || std::strcmp(argv[1], "error") != 0) {
    std::fprintf(stderr, "usage: ErrorTextProbe error DRIVER | ErrorTextProbe lua\n");
    return 2;
  }
  ViSession session = 0;
  ViInt32 count = 0;
  if (zuVarnok_OpenInstalledDevicesSession(argv[2], &session, &count) == 0) return 1;
  std::vector<char> text(4096);
  const auto start = clock::now();
  // The result is the stored failure's code; the text is what is timed.
  zuVarnok_GetExtendedErrorInfo(static_cast<ViInt32>(text.size()), text.data());
  const double seconds = std::chrono::duration<double>(clock::now() - start).count();
  if (text[0] == '\0') return 1;
  std::printf("%.9f\n", seconds);
  return 0;
}
