// SPDX-License-Identifier: MIT
#include "zuxlatorlua/Libraries.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <new>
#include <string_view>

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

// A state's tables grow by rehashing every key at each power of two: the
// globals and package.preload, both empty when made, start with room for
// what the libraries and the embedded modules put in them.
constexpr int kGlobalsRoom = 64;
constexpr int kPreloadRoom = 16;

int openPackage(lua_State* L) {
  luaopen_package(L);
  lua_createtable(L, 0, kPreloadRoom);
  lua_setfield(L, -2, "preload");
  return 1;
}

// Runs before any library: the state's globals are still the empty table
// lua_newstate made, and no function has taken it as its environment.
int roomForGlobals(lua_State* L) {
  lua_pushnil(L);
  if (lua_next(L, LUA_GLOBALSINDEX) != 0) return 0;
  lua_createtable(L, 0, kGlobalsRoom);
  lua_replace(L, LUA_GLOBALSINDEX);
  return 0;
}

// Registry key set once a proxy has been made: a proxy may carry a
// finalizer of the script's own.
constexpr const char* kProxiesMadeKey = "zuxlatorlua.proxiesMade";

// The base library's newproxy as Lua 5.1 has it (upvalue: the weak table
// of the metatables it made), noting in the registry that it was called.
int newProxy(lua_State* L) {
  lua_pushboolean(L, 1);
  lua_setfield(L, LUA_REGISTRYINDEX, kProxiesMadeKey);
  lua_settop(L, 1);
  lua_newuserdata(L, 0);
  if (lua_toboolean(L, 1) == 0) return 1;
  if (lua_isboolean(L, 1)) {
    lua_newtable(L);
    lua_pushvalue(L, -1);
    lua_pushboolean(L, 1);
    lua_rawset(L, lua_upvalueindex(1));
  } else {
    int validProxy = 0;
    if (lua_getmetatable(L, 1)) {
      lua_rawget(L, lua_upvalueindex(1));
      validProxy = lua_toboolean(L, -1);
      lua_pop(L, 1);
    }
    luaL_argcheck(L, validProxy, 1, "boolean or proxy expected");
    lua_getmetatable(L, 1);
  }
  lua_setmetatable(L, 2);
  return 1;
}

int openBase(lua_State* L) {
  const int results = luaopen_base(L);
  lua_createtable(L, 0, 1);
  lua_pushvalue(L, -1);
  lua_setmetatable(L, -2);
  lua_pushliteral(L, "kv");  // as the base library makes it
  lua_setfield(L, -2, "__mode");
  lua_pushcclosure(L, newProxy, 1);
  lua_setglobal(L, "newproxy");
  return results;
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
    {"", openBase},
    {LUA_LOADLIBNAME, openPackage},
    {LUA_TABLIBNAME, luaopen_table, true},
    {LUA_IOLIBNAME, openIo, true},
    {LUA_OSLIBNAME, luaopen_os, true},
    {LUA_STRLIBNAME, luaopen_string},
    {LUA_MATHLIBNAME, luaopen_math, true},
    {LUA_DBLIBNAME, luaopen_debug, true},
    {"lfs", openLfs, true},
    {"stdint", openStdint, true},
    {"cjson", openJson},
    {"zuxlatorluautils", openScriptUtils},
};

// The libraries to open on demand, and which of them still wait: a
// userdata under this registry key, an upvalue of the globals' __index and
// of the loader require asks after package.preload.
constexpr const char* kOnDemandKey = "zuxlatorlua.onDemand";

struct Waiting {
  static constexpr int kMost = 16;
  struct Entry {
    lua_CFunction open;
    const char* name;
  };
  int count = 0;
  uint32_t waiting = 0;  // bit i: entries[i] not opened yet
  Entry entries[kMost];

  // The library of that name still waiting, or -1.
  int find(lua_State* L, int nameIndex) const {
    if (lua_type(L, nameIndex) != LUA_TSTRING) return -1;
    const char* name = lua_tostring(L, nameIndex);
    for (int i = 0; i < count; ++i) {
      if ((waiting & (uint32_t{1} << i)) != 0 && std::strcmp(entries[i].name, name) == 0) return i;
    }
    return -1;
  }
  // Opens entries[i], forgotten first so that it opens once, and leaves
  // its table on the stack.
  void open(lua_State* L, int i) {
    waiting &= ~(uint32_t{1} << i);
    lua_pushcfunction(L, entries[i].open);
    lua_pushstring(L, entries[i].name);
    lua_call(L, 1, 1);
  }
};

Waiting& waitingAt(lua_State* L, int index) { return *static_cast<Waiting*>(lua_touserdata(L, index)); }

// __index of the globals: a library not opened yet opens when its name is
// first read; any other missing global stays nil.
int globalOnDemand(lua_State* L) {
  Waiting& waiting = waitingAt(L, lua_upvalueindex(1));
  const int i = waiting.find(L, 2);
  if (i < 0) return 0;
  waiting.open(L, i);
  return 1;
}

// What require calls for a library still waiting: opens it and gives its
// table, as a package.preload loader would.
int openRequired(lua_State* L) {
  Waiting& waiting = waitingAt(L, lua_upvalueindex(1));
  const int i = waiting.find(L, 1);
  if (i < 0) {
    // Opened since the loader found it: its table, as it was registered.
    lua_getfield(L, LUA_REGISTRYINDEX, "_LOADED");
    lua_pushvalue(L, 1);
    lua_rawget(L, -2);
    return 1;
  }
  waiting.open(L, i);
  return 1;
}

// The loader require asks right after package.preload: the opener of a
// library still waiting, else nothing (so a missing module's message is
// the one it always was).
int loadWaiting(lua_State* L) {
  if (waitingAt(L, lua_upvalueindex(1)).find(L, 1) < 0) return 0;
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_pushcclosure(L, openRequired, 1);
  return 1;
}

// Makes the state's Waiting, with the globals' metatable and the loader,
// into the pointer the argument points at.
int makeWaiting(lua_State* L) {
  Waiting*& made = *static_cast<Waiting**>(lua_touserdata(L, 1));
  auto* waiting = new (lua_newuserdata(L, sizeof(Waiting))) Waiting;
  lua_pushvalue(L, -1);
  lua_setfield(L, LUA_REGISTRYINDEX, kOnDemandKey);
  lua_createtable(L, 0, 1);
  lua_pushvalue(L, -2);
  lua_pushcclosure(L, globalOnDemand, 1);
  lua_setfield(L, -2, "__index");
  lua_setmetatable(L, LUA_GLOBALSINDEX);
  lua_getglobal(L, "package");
  lua_getfield(L, -1, "loaders");
  if (lua_istable(L, -1)) {
    for (int at = static_cast<int>(lua_objlen(L, -1)); at >= 2; --at) {
      lua_rawgeti(L, -1, at);
      lua_rawseti(L, -2, at + 1);
    }
    lua_pushvalue(L, -3);
    lua_pushcclosure(L, loadWaiting, 1);
    lua_rawseti(L, -2, 2);
  }
  made = waiting;
  return 0;
}

int openOne(lua_State* L) {
  const auto* library = static_cast<const Library*>(lua_touserdata(L, 1));
  lua_pushcfunction(L, library->open);
  lua_pushstring(L, library->name);
  lua_call(L, 1, 0);
  return 0;
}

// Whether a finalizer could run, into the bool the argument points at: a
// proxy was made, the debug library (which sets any value's metatable) was
// opened, a registered metatable has a __gc (libraries register the
// metatables of their userdata; a script may add one), or a library was
// loaded from a file (a userdata with a finalizer of its own).
int findFinalizers(lua_State* L) {
  bool& may = *static_cast<bool*>(lua_touserdata(L, 1));
  may = true;
  lua_getfield(L, LUA_REGISTRYINDEX, kProxiesMadeKey);
  if (!lua_isnil(L, -1)) return 0;
  lua_getfield(L, LUA_REGISTRYINDEX, kOnDemandKey);
  if (!lua_isuserdata(L, -1)) return 0;
  lua_pushliteral(L, LUA_DBLIBNAME);
  if (waitingAt(L, -2).find(L, -1) < 0) return 0;
  lua_settop(L, 1);
  constexpr std::string_view kLoadedLibrary = "LOADLIB: ";
  lua_pushnil(L);
  while (lua_next(L, LUA_REGISTRYINDEX) != 0) {
    size_t length = 0;
    const char* key = lua_type(L, -2) == LUA_TSTRING ? lua_tolstring(L, -2, &length) : nullptr;
    const std::string_view name = key != nullptr ? std::string_view(key, length) : std::string_view();
    if (name.starts_with(kLoadedLibrary)) return 0;
    if (lua_istable(L, -1) && name != "_LOADLIB") {
      lua_getfield(L, -1, "__gc");
      if (!lua_isnil(L, -1)) return 0;
      lua_pop(L, 1);
    }
    lua_pop(L, 1);
  }
  may = false;
  return 0;
}

}  // namespace

std::span<const Library> standardLibraries() { return kLibraries; }

bool openLibraries(lua_State* L, std::span<const Library> libraries, zuerr::Status& status) {
  if (lua_cpcall(L, roomForGlobals, nullptr) != 0) lua_pop(L, 1);  // out of memory: the library's own failure follows
  Waiting* waiting = nullptr;  // the state's, once a library waits
  for (const Library& library : libraries) {
    int rc = 0;
    if (library.onDemand && waiting == nullptr) rc = lua_cpcall(L, makeWaiting, &waiting);
    if (rc == 0 && library.onDemand && waiting->count < Waiting::kMost) {
      waiting->entries[waiting->count] = {library.open, library.name};
      waiting->waiting |= uint32_t{1} << waiting->count;
      ++waiting->count;
      continue;
    }
    if (rc == 0) rc = lua_cpcall(L, openOne, const_cast<Library*>(&library));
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

bool mayRunFinalizers(lua_State* L) {
  bool may = true;
  if (lua_cpcall(L, findFinalizers, &may) != 0) lua_pop(L, 1);  // out of memory: may stays true
  return may;
}

}  // namespace zuxlatorlua
