// SPDX-License-Identifier: MIT
#include "zuxlatorlua/Preload.h"

#include <cstdio>
#include <mutex>
#include <vector>

#include <lua.hpp>

namespace zuxlatorlua {

namespace {

void reportCompileFailure(const EmbeddedModule& module, const std::string& message) {
  std::fprintf(stderr, "ERROR: Failed to load \"%s\": %s\n", module.name, message.c_str());
}

// The compiler's message for each of the library's own modules, "" for
// those that compile: they never change, so they are compiled once, in a
// state of their own, to know.
const std::vector<std::string>& ownCompileMessages() {
  static std::vector<std::string> messages;
  static std::once_flag compiled;
  std::call_once(compiled, [] {
    const std::span<const EmbeddedModule> modules = embeddedModules();
    messages.assign(modules.size(), std::string());
    lua_State* L = luaL_newstate();
    for (size_t i = 0; i < modules.size(); ++i) {
      if (L == nullptr) {
        messages[i] = "not enough memory";
        continue;
      }
      const EmbeddedModule& module = modules[i];
      if (luaL_loadbuffer(L, reinterpret_cast<const char*>(module.data), module.size, module.name) != 0) {
        messages[i] = lua_tostring(L, -1);
      }
      lua_pop(L, 1);
    }
    if (L != nullptr) lua_close(L);
  });
  return messages;
}

// The loader of one of the library's own modules: compiles it when it is
// first required, then runs it as require would have run the chunk.
int loadOwnModule(lua_State* L) {
  const auto* module = static_cast<const EmbeddedModule*>(lua_touserdata(L, lua_upvalueindex(1)));
  const int arguments = lua_gettop(L);
  if (luaL_loadbuffer(L, reinterpret_cast<const char*>(module->data), module->size, module->name) != 0) {
    return lua_error(L);
  }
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
  // The library's own modules are registered as loaders, each compiled
  // only when a script requires it; others are compiled here.
  const bool lazily = ownModules(modules);
  std::string failure;
  lua_getglobal(L, "package");
  lua_getfield(L, -1, "preload");
  for (size_t i = 0; i < modules.size(); ++i) {
    const EmbeddedModule& module = modules[i];
    const std::string_view key = preloadKey(module.name);
    if (key.empty()) continue;
    if (lazily) {
      const std::string& message = ownCompileMessages()[i];
      if (!message.empty()) {
        failure = message;
        reportCompileFailure(module, failure);
        continue;
      }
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
