// SPDX-License-Identifier: MIT
#include "zuxlatorlua/LuaFailure.h"

#include <lua.hpp>

namespace zuxlatorlua {

// Writes a failure's context in the order the calls arrive: the constructor records the code and
// location and keeps a writer on the top level, luaError adds a closed object there, and the first
// debug call opens an object that stays open for later ones.
LuaFailure::LuaFailure(int32_t code, std::string_view errorConstant, int line)
    : failure_(code, errorConstant, {"zuxlatorlua\\zuxlatorlua", line}, nullptr),
      top_(failure_.top()) {}

LuaFailure& LuaFailure::luaError(int code, std::string_view message) {
  top_.beginObject("internal_error");
  top_.addText("api", "lua");
  top_.addSigned("code", code);
  top_.addText("string", message);
  top_.end();
  return *this;
}

LuaFailure& LuaFailure::luaError(lua_State* L, int code) {
  size_t length = 0;
  // An empty stack, or a top value that is neither string nor number, gives an empty message.
  const char* message = lua_gettop(L) > 0 ? lua_tolstring(L, -1, &length) : nullptr;
  return luaError(code, message != nullptr ? std::string_view(message, length) : std::string_view());
}

LuaFailure& LuaFailure::debug(std::string_view key, std::string_view value) {
  if (!debugOpen_) {
    top_.beginObject("zuxlatorlua_debug");
    debugOpen_ = true;
  }
  top_.addText(key, value);
  return *this;
}

}  // namespace zuxlatorlua
