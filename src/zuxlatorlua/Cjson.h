// SPDX-License-Identifier: MIT
#pragma once
// The "cjson" script library: encode and decode as lua-cjson 2.1 gives
// them with its default settings (texts, numbers, tables, errors alike), on
// the state's own memory. lua-cjson itself takes its buffers from malloc,
// ends the process when one cannot be had and leaks them when a Lua error
// passes through; here running out of memory is a Lua error like any other.
struct lua_State;

namespace zuxlatorlua {

// Library open function: leaves the module table (encode, decode, null) on
// the stack.
int openCjson(lua_State* L);

}  // namespace zuxlatorlua
