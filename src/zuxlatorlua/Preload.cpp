#include "zuxlatorlua/Preload.h"

#include <cstdio>

#include <lua.hpp>

namespace zuxlatorlua {

std::string_view preloadKey(std::string_view storedName) {
  const size_t dot = storedName.rfind('.');
  if (dot == std::string_view::npos) return {};
  const std::string_view extension = storedName.substr(dot);
  if (extension != ".lua" && extension != ".luac") return {};
  return storedName.substr(0, dot);
}

std::string registerEmbeddedModules(lua_State* L, std::span<const EmbeddedModule> modules) {
  std::string failure;
  lua_getglobal(L, "package");
  lua_getfield(L, -1, "preload");
  for (const EmbeddedModule& module : modules) {
    const std::string_view key = preloadKey(module.name);
    if (key.empty()) continue;
    if (luaL_loadbuffer(L, reinterpret_cast<const char*>(module.data), module.size, module.name) != 0) {
      failure = lua_tostring(L, -1);
      std::fprintf(stderr, "ERROR: Failed to load \"%s\": %s\n", module.name, failure.c_str());
      lua_pop(L, 1);
      continue;
    }
    lua_setfield(L, -2, std::string(key).c_str());
  }
  lua_pop(L, 2);
  return failure;
}

}  // namespace zuxlatorlua
