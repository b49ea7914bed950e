#include "zuxlatorlua/Libraries.h"

#include <lua.hpp>

extern "C" {
#include <lfs.h>
#include <lua-cjson.h>
}

#include "zuerr/Codes.h"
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

int openLfs(lua_State* L) {
  luaopen_lfs(L);
  publish(L, "lfs");
  return 1;
}

int openCjson(lua_State* L) {
  luaopen_cjson(L);
  publish(L, "cjson");
  return 1;
}

constexpr Library kLibraries[] = {
    {"", luaopen_base},
    {LUA_LOADLIBNAME, luaopen_package},
    {LUA_TABLIBNAME, luaopen_table},
    {LUA_IOLIBNAME, luaopen_io},
    {LUA_OSLIBNAME, luaopen_os},
    {LUA_STRLIBNAME, luaopen_string},
    {LUA_MATHLIBNAME, luaopen_math},
    {LUA_DBLIBNAME, luaopen_debug},
    {"lfs", openLfs},
    {"stdint", openStdint},
    {"cjson", openCjson},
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
