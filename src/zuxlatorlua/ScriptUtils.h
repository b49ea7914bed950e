// SPDX-License-Identifier: MIT
#pragma once
// The C functions the library offers to scripts: the module table
// zuxlatorluautils and the global zumxl_unmapErrorCode.
struct lua_State;

namespace zuxlatorlua {

// Library open function of "zuxlatorluautils" (also a global table).
int openScriptUtils(lua_State* L);

// zumxl_unmapErrorCode(code): this library maps no codes, so it returns
// its argument.
int unmapErrorCode(lua_State* L);

}  // namespace zuxlatorlua
