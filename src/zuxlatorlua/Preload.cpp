// SPDX-License-Identifier: MIT
#include "zuxlatorlua/Preload.h"

#include <cstdio>

#include <lua.hpp>

namespace zuxlatorlua {

namespace {

void reportCompileFailure(const EmbeddedModule& module, const std::string& message) {
  std::fprintf(stderr, "ERROR: Failed to load \"%s\": %s\n", module.name, message.c_str());
}

// The loader of one of the library's own modules: loads its compiled chunk
// when it is first required, then runs it as require would have run it.
// Only a binary chunk is loaded (the build made and checked it).
int loadOwnModule(lua_State* L) {
  const auto* module = static_cast<const EmbeddedModule*>(lua_touserdata(L, lua_upvalueindex(1)));
  const int arguments = lua_gettop(L);
  const std::string_view chunk(reinterpret_cast<const char*>(module->data), module->size);
  if (!chunk.starts_with(LUA_SIGNATURE)) return luaL_error(L, "%s is not a compiled chunk", module->name);
  if (luaL_loadbuffer(L, chunk.data(), chunk.size(), module->name) != 0) return lua_error(L);
  lua_insert(L, 1);
  lua_call(L, arguments, LUA_MULTRET);
  return lua_gettop(L);
}

bool ownModules(std::span<const EmbeddedModule> modules) {
  const std::span<const EmbeddedModule> own = embeddedModules();
  return modules.data() == own.data() && modules.size() == own.size();
}

}  // namespace

std::string_view preloadKey(std::string_view storedName) {
  const size_t dot = storedName.rfind('.');
  if (dot == std::string_view::npos) return {};
  const std::string_view extension = storedName.substr(dot);
  if (extension != ".lua" && extension != ".luac") return {};
  return storedName.substr(0, dot);
}

std::string registerEmbeddedModules(lua_State* L, std::span<const EmbeddedModule> modules) {
  // The library's own modules are registered as loaders, each loaded only
  // when a script requires it; others are compiled here.
  const bool lazily = ownModules(modules);
  std::string failure;
  lua_getglobal(L, "package");
  lua_getfield(L, -1, "preload");
  for (size_t i = 0; i < modules.size(); ++i) {
    const EmbeddedModule& module = modules[i];
    const std::string_view key = preloadKey(module.name);
    if (key.empty()) continue;
    if (lazily) {
      lua_pushlightuserdata(L, const_cast<EmbeddedModule*>(&module));
      lua_pushcclosure(L, loadOwnModule, 1);
    } else if (luaL_loadbuffer(L, reinterpret_cast<const char*>(module.data), module.size, module.name) != 0) {
      failure = lua_tostring(L, -1);
      reportCompileFailure(module, failure);
      lua_pop(L, 1);
      continue;
    }
    lua_setfield(L, -2, std::string(key).c_str());
  }
  lua_pop(L, 2);
  return failure;
}

}  // namespace zuxlatorlua
