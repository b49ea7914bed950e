// SPDX-License-Identifier: MIT
#include "zuxlatorlua/Libraries.h"

#include <atomic>
#include <cstdio>

#include <lua.hpp>

extern "C" {
#include <lfs.h>
}

#include "zuerr/Codes.h"
#include "zuxlatorlua/Cjson.h"
#include "zuxlatorlua/LuaFailure.h"
#include "zuxlatorlua/ScriptUtils.h"
#include "zuxlatorlua/Stdint.h"

namespace zuxlatorlua {

namespace {

// Makes the module table on top reachable both as a global and by require.
void publish(lua_State* L, const char* name) {
  lua_pushvalue(L, -1);
  lua_setglobal(L, name);
  lua_getglobal(L, "package");
  if (lua_istable(L, -1)) {
    lua_getfield(L, -1, "loaded");
    if (lua_istable(L, -1)) {
      lua_pushvalue(L, -3);
      lua_setfield(L, -2, name);
    }
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
}

// Lua 5.1's io library, when it runs out of memory while it makes
// io.stdin, io.stdout and io.stderr, leaves a file object behind that
// closes the process's standard stream once collected. So the collector
// of a state's file objects never closes a standard stream.
std::atomic<lua_CFunction> fileCollector{nullptr};  // the io library's own

int collectFile(lua_State* L) {
  auto* const* file = static_cast<std::FILE* const*>(lua_touserdata(L, 1));
  if (file != nullptr && (*file == stdin || *file == stdout || *file == stderr)) return 0;
  const lua_CFunction collector = fileCollector.load();
  return collector != nullptr ? collector(L) : 0;
}

int openIo(lua_State* L) {
  lua_pushcfunction(L, collectFile);  // made first: nothing below allocates
  const int guard = lua_gettop(L);
  lua_pushcfunction(L, luaopen_io);
  lua_pushstring(L, LUA_IOLIBNAME);
  const int rc = lua_pcall(L, 1, 1, 0);
  // Whether or not the library opened, once its file metatable exists.
  lua_getfield(L, LUA_REGISTRYINDEX, LUA_FILEHANDLE);
  if (lua_istable(L, -1)) {
    lua_getfield(L, -1, "__gc");
    const lua_CFunction collector = lua_tocfunction(L, -1);
    if (collector != nullptr && collector != collectFile) fileCollector.store(collector);
    lua_pop(L, 1);
    lua_pushvalue(L, guard);
    lua_setfield(L, -2, "__gc");
  }
  lua_pop(L, 1);
  if (rc != 0) lua_error(L);
  return 1;
}

int openLfs(lua_State* L) {
  luaopen_lfs(L);
  publish(L, "lfs");
  return 1;
}

int openJson(lua_State* L) {
  openCjson(L);
  publish(L, "cjson");
  return 1;
}

constexpr Library kLibraries[] = {
    {"", luaopen_base},
    {LUA_LOADLIBNAME, luaopen_package},
    {LUA_TABLIBNAME, luaopen_table},
    {LUA_IOLIBNAME, openIo},
    {LUA_OSLIBNAME, luaopen_os},
    {LUA_STRLIBNAME, luaopen_string},
    {LUA_MATHLIBNAME, luaopen_math},
    {LUA_DBLIBNAME, luaopen_debug},
    {"lfs", openLfs},
    {"stdint", openStdint},
    {"cjson", openJson},
    {"zuxlatorluautils", openScriptUtils},
};

int openOne(lua_State* L) {
  const auto* library = static_cast<const Library*>(lua_touserdata(L, 1));
  lua_pushcfunction(L, library->open);
  lua_pushstring(L, library->name);
  lua_call(L, 1, 0);
  return 0;
}

}  // namespace

std::span<const Library> standardLibraries() { return kLibraries; }

bool openLibraries(lua_State* L, std::span<const Library> libraries, zuerr::Status& status) {
  for (const Library& library : libraries) {
    const int rc = lua_cpcall(L, openOne, const_cast<Library*>(&library));
    if (rc != 0) {
      LuaFailure(zuerr::codes::kSoftwareFault, kSoftwareFaultConstant, 311)
          .luaError(L, rc)
          .debug("debug", "failed to load lua lib")
          .debug("lib", library.name)
          .recordInto(status);
      lua_pop(L, 1);
      return false;
    }
  }
  return true;
}

}  // namespace zuxlatorlua
