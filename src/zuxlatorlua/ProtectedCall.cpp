// SPDX-License-Identifier: MIT
#include "zuxlatorlua/ProtectedCall.h"

#include <lua.hpp>

namespace zuxlatorlua {

// Slips the handler in below the function and removes it after the call.
void callWithHandler(lua_State* L, int nargs, int nresults) {
  const int function = lua_gettop(L) - nargs;
  int handler = 0;
  lua_getglobal(L, "zuxlatorlua_errHandler");
  if (lua_isfunction(L, -1)) {
    // With 3 arguments and the function at index 2, the handler takes 2 and the function moves to
    // 3.
    lua_insert(L, function);
    handler = function;
  } else {
    lua_pop(L, 1);
  }
  const int rc = lua_pcall(L, nargs, nresults, handler);
  if (handler != 0) lua_remove(L, handler);
  if (rc != 0) lua_error(L);
}

}  // namespace zuxlatorlua
