// SPDX-License-Identifier: MIT
#pragma once
// Calls a script function with the set-up script's message handler, so a
// failure carries its stack trace.
struct lua_State;

namespace zuxlatorlua {

// The function and its nargs arguments are on the stack. Uses the global
// zuxlatorlua_errHandler as message handler when it is a function; a
// failure is raised again (message and trace) to the enclosing protected
// call. Leaves nresults results.
void callWithHandler(lua_State* L, int nargs, int nresults);

}  // namespace zuxlatorlua
