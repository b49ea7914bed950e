// SPDX-License-Identifier: MIT
#include "zuxlatorlua/Stdint.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include <lua.hpp>

namespace zuxlatorlua {

namespace {

// Truncation toward zero; values outside the 64-bit range saturate and NaN
// gives 0, where a plain cast would be undefined.
uint64_t truncateToBits(double value, bool isSigned) {
  // NaN must go first: every comparison with it is false, so it would fall through to the last
  // cast.
  if (std::isnan(value)) return 0;
  const double t = std::trunc(value);
  constexpr double kTwo63 = 9223372036854775808.0;
  constexpr double kTwo64 = 18446744073709551616.0;
  // The bound is strict because -2^63 itself fits int64_t. Below it, i64 gets its minimum and u64
  // gets 0.
  if (t < -kTwo63) return isSigned ? uint64_t{1} << 63 : 0;
  // Both types come through here, so a negative number given to u64 wraps: -1.0 becomes
  // 18446744073709551615. -0.5 was already truncated to zero and goes on to the last cast.
  if (t < 0) return static_cast<uint64_t>(static_cast<int64_t>(t));
  if (isSigned && t >= kTwo63) return static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
  if (t >= kTwo64) return std::numeric_limits<uint64_t>::max();
  return static_cast<uint64_t>(t);
}

// One of the two types; values are stored as their 64-bit pattern and the
// signed operations reinterpret it, so wrap-around never overflows.
template <bool Signed>
struct Type {
  // Serves as the registry key of the metatable as well as the type's name in error messages.
  static constexpr const char* kName = Signed ? "i64" : "u64";

  static void push(lua_State* L, uint64_t bits) {
    auto* slot = static_cast<uint64_t*>(lua_newuserdata(L, sizeof(uint64_t)));
    *slot = bits;
    // The metatable is what lets luaL_checkudata recognise the value later, so registerMetatable
    // must have run before the first push.
    luaL_getmetatable(L, kName);
    lua_setmetatable(L, -2);
  }

  // Plain numbers are accepted beside values of this type, so u64(5) + 1.9 gives 6. A value of the
  // other type raises a Lua error, and so does a string, even a numeric one.
  static uint64_t operand(lua_State* L, int index) {
    switch (lua_type(L, index)) {
      case LUA_TNUMBER:
        return truncateToBits(lua_tonumber(L, index), Signed);
      case LUA_TUSERDATA:
        return *static_cast<uint64_t*>(luaL_checkudata(L, index, kName));
      default:
        return luaL_error(L, "Can't get a %s from argument", kName);
    }
  }

  static int construct(lua_State* L) {
    uint64_t bits = 0;
    // With no argument, or more than one, the value stays 0.
    if (lua_gettop(L) == 1) {
      if (lua_type(L, 1) == LUA_TNUMBER) {
        bits = truncateToBits(lua_tonumber(L, 1), Signed);
      } else if (lua_type(L, 1) == LUA_TSTRING) {
        // Strings are parsed as integers and not through a double, so "9007199254740993" (2^53 +
        // 1) keeps its last digit.
        const char* text = lua_tostring(L, 1);
        char* end = nullptr;
        // Base 0 lets i64 read "0x10" as 16, while u64 reads decimal digits. Input out of range is
        // clamped to the nearest limit by the C functions.
        bits = Signed ? static_cast<uint64_t>(std::strtoll(text, &end, 0))
                      : std::strtoull(text, &end, 10);
        // Fails only if nothing was parsed; "12abc" gives 12.
        if (end == text) return luaL_error(L, "Unable to parse a number out of \"%s\"", text);
      } else {
        return luaL_error(L, "%s constructor arg must be a number or a string", kName);
      }
    }
    push(L, bits);
    return 1;
  }

  static int toString(lua_State* L) {
    const uint64_t bits = operand(L, 1);
    char text[32];
    const int n = Signed ? std::snprintf(text, sizeof text, "%" PRId64, static_cast<int64_t>(bits))
                         : std::snprintf(text, sizeof text, "%" PRIu64, bits);
    if (n < 0 || n >= static_cast<int>(sizeof text)) {
      return luaL_error(L, "Failed to convert %s to string", kName);
    }
    lua_pushlstring(L, text, static_cast<size_t>(n));
    return 1;
  }

  static int hexString(lua_State* L) {
    // Unlike the operators, this takes no plain number. i64(-1) prints as ffffffffffffffff, since
    // the pattern is shown unsigned.
    const uint64_t bits = *static_cast<uint64_t*>(luaL_checkudata(L, 1, kName));
    char text[32];
    const int n = std::snprintf(text, sizeof text, "%" PRIx64, bits);
    if (n < 0 || n >= static_cast<int>(sizeof text)) {
      return luaL_error(L, "Failed to print hex value of %s", kName);
    }
    lua_pushlstring(L, text, static_cast<size_t>(n));
    return 1;
  }

  // Unsigned arithmetic wraps modulo 2^64 and yields the same low 64 bits as signed arithmetic
  // would, so both types share it.
  static int add(lua_State* L) { return result(L, operand(L, 1) + operand(L, 2)); }
  static int sub(lua_State* L) { return result(L, operand(L, 1) - operand(L, 2)); }
  static int mul(lua_State* L) { return result(L, operand(L, 1) * operand(L, 2)); }
  static int unm(lua_State* L) { return result(L, uint64_t{0} - operand(L, 1)); }

  static int div(lua_State* L) { return divide(L, false); }
  static int mod(lua_State* L) { return divide(L, true); }

  static int divide(lua_State* L, bool remainder) {
    const uint64_t a = operand(L, 1);
    const uint64_t b = operand(L, 2);
    // Checked after truncation, so a divisor of 0.5 is also zero here.
    if (b == 0) return luaL_error(L, "%s %s by zero", kName, remainder ? "remainder" : "division");
    if constexpr (Signed) {
      const auto sa = static_cast<int64_t>(a);
      const auto sb = static_cast<int64_t>(b);
      // The one quotient that does not fit wraps, like the other operations.
      if (sb == -1) return result(L, remainder ? 0 : uint64_t{0} - a);
      // C++ division truncates toward zero: i64(-7) / 2 is -3 and i64(-7) % 2 is -1, where Lua's
      // own % on numbers gives 1.
      return result(L, static_cast<uint64_t>(remainder ? sa % sb : sa / sb));
    } else {
      return result(L, remainder ? a % b : a / b);
    }
  }

  // Lua 5.1 calls __eq only for two operands of the same basic type, so u64(5) == 5 is false
  // without coming here.
  static int eq(lua_State* L) {
    lua_pushboolean(L, operand(L, 1) == operand(L, 2));
    return 1;
  }

  // There is no __le; Lua 5.1 then answers a <= b as not (b < a).
  static int lt(lua_State* L) {
    const uint64_t a = operand(L, 1);
    const uint64_t b = operand(L, 2);
    lua_pushboolean(L, Signed ? static_cast<int64_t>(a) < static_cast<int64_t>(b) : a < b);
    return 1;
  }

  static int result(lua_State* L, uint64_t bits) {
    push(L, bits);
    return 1;
  }

  static void registerMetatable(lua_State* L) {
    static const luaL_Reg kMetamethods[] = {
        {"__tostring", toString}, {"__add", add}, {"__sub", sub},
        {"__mul", mul},           {"__div", div}, {"__mod", mod},
        {"__unm", unm},           {"__eq", eq},   {"__lt", lt},
        {nullptr, nullptr}};
    static const luaL_Reg kMethods[] = {{"hexstring", hexString}, {nullptr, nullptr}};
    // Pushes the existing table if the name is already registered, so a second call fills the same
    // one again.
    luaL_newmetatable(L, kName);
    luaL_register(L, nullptr, kMetamethods);
    // Methods get a table of their own, which makes v:hexstring() work without exposing the
    // metamethods as fields.
    lua_newtable(L);
    luaL_register(L, nullptr, kMethods);
    lua_setfield(L, -2, "__index");
    lua_pop(L, 1);
  }
};

}  // namespace

int openStdint(lua_State* L) {
  Type<false>::registerMetatable(L);
  Type<true>::registerMetatable(L);
  static const luaL_Reg kConstructors[] = {
      {"u64", Type<false>::construct}, {"i64", Type<true>::construct}, {nullptr, nullptr}};
  // Leaves the library table on the stack, which is the one result returned.
  luaL_register(L, "stdint", kConstructors);
  return 1;
}

}  // namespace zuxlatorlua
