// SPDX-License-Identifier: MIT
#pragma once
// The "stdint" script library: exact 64-bit integers (u64, i64) as full
// userdata, since Lua 5.1 numbers are doubles.
struct lua_State;

namespace zuxlatorlua {

// Library open function: fills the "u64" and "i64" metatables and
// registers the global table stdint with its two constructors.
int openStdint(lua_State* L);

}  // namespace zuxlatorlua
