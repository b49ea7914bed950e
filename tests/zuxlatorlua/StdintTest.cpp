// SPDX-License-Identifier: MIT
// The stdint library in a bare state: exact values, wrap-around, the
// messages of its errors.
#include <gtest/gtest.h>

#include <lua.hpp>
#include <string>

#include "zuxlatorlua/Stdint.h"

namespace {

// Evaluates small Lua expressions against the 64-bit integer library and compares their results,
// as text, with tables of expected strings. Each test gets a Lua state of its own, which SetUp
// fills first with the standard libraries and then with the library under test. The tests hand
// table rows to eval, which turns a value or a raised error into one string, so both tables have
// the same shape.
class LuaStdintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    L_ = luaL_newstate();
    luaL_openlibs(L_);
    lua_pushcfunction(L_, zuxlatorlua::openStdint);
    // The opener is called for no results, so what it returns is dropped and the expressions reach
    // the library through the global name stdint.
    lua_call(L_, 0, 0);
  }
  void TearDown() override { lua_close(L_); }

  // The expression's value as text, or "error: " and the message.
  std::string eval(const std::string& expression) {
    // Wrapping in tostring lets integers, booleans and plain strings be compared in one way.
    const std::string chunk = "return tostring(" + expression + ")";
    // A failed load and a failed call both leave one message on the stack, so a single pop clears
    // either.
    if (luaL_loadstring(L_, chunk.c_str()) != 0 || lua_pcall(L_, 0, 1, 0) != 0) {
      // The text is copied before the pop, because the pointer belongs to a Lua string that may be
      // collected once it leaves the stack.
      std::string message = "error: " + std::string(lua_tostring(L_, -1));
      lua_pop(L_, 1);
      return message;
    }
    std::string value = lua_tostring(L_, -1);
    lua_pop(L_, 1);
    return value;
  }

  lua_State* L_ = nullptr;
};

struct Case {
  const char* expression;
  const char* expected;
};

TEST_F(LuaStdintTest, ValuesAndOperations) {
  // Results wrap modulo 2^64: 0x7fffffffffffffff * 2 is 2^64 - 2, which reads as -2 when signed.
  // Huge doubles stop at the nearest limit instead. Signed division truncates toward zero, so -17
  // / 5 is -3 with remainder -2, where Lua's own % gives 3. The text '010' is octal for i64 but
  // decimal for u64.
  const Case cases[] = {
      {"stdint.u64('18446744073709551615')", "18446744073709551615"},
      {"stdint.u64('18446744073709551615') + stdint.u64(1)", "0"},
      {"stdint.u64(0) - 1", "18446744073709551615"},
      {"stdint.i64('-9223372036854775808') - 1", "9223372036854775807"},
      {"stdint.i64('0x7fffffffffffffff') * 2", "-2"},
      {"stdint.i64(-1):hexstring()", "ffffffffffffffff"},
      {"stdint.u64(255):hexstring()", "ff"},
      {"stdint.u64(0):hexstring()", "0"},
      {"stdint.u64(3.9)", "3"},
      {"stdint.i64(-3.9)", "-3"},
      {"stdint.u64(-1)", "18446744073709551615"},
      {"stdint.u64(1e30)", "18446744073709551615"},
      {"stdint.i64(1e30)", "9223372036854775807"},
      {"stdint.i64(-1e30)", "-9223372036854775808"},
      {"stdint.i64(0/0)", "0"},
      {"stdint.i64('-12')", "-12"},
      {"stdint.i64('010')", "8"},
      {"stdint.u64('010')", "10"},
      {"stdint.u64()", "0"},
      {"stdint.i64(1, 2)", "0"},
      {"stdint.u64(5) + 2", "7"},
      {"2 + stdint.u64(5)", "7"},
      {"getmetatable(2 + stdint.u64(5)) == getmetatable(stdint.u64(0))", "true"},
      {"stdint.u64(17) / 5", "3"},
      {"stdint.u64(17) % 5", "2"},
      {"stdint.u64('18446744073709551615') / 2", "9223372036854775807"},
      {"stdint.i64(-17) / 5", "-3"},
      {"stdint.i64(-17) % 5", "-2"},
      {"stdint.i64('-9223372036854775808') / -1", "-9223372036854775808"},
      {"stdint.i64('-9223372036854775808') % -1", "0"},
      {"-stdint.i64(5)", "-5"},
      {"-stdint.u64(1)", "18446744073709551615"},
      {"stdint.u64(7) == stdint.u64(7)", "true"},
      {"stdint.u64(7) == stdint.u64(8)", "false"},
      {"stdint.i64(-1) < stdint.i64(0)", "true"},
      {"stdint.u64('18446744073709551615') < stdint.u64(0)", "false"},
      {"stdint.u64(0) < stdint.u64('18446744073709551615')", "true"},
      {"stdint.u64(3) <= stdint.u64(3)", "true"},
      {"stdint.i64(4) <= stdint.i64(3)", "false"},
  };
  for (const Case& c : cases) EXPECT_EQ(eval(c.expression), c.expected) << c.expression;
}

TEST_F(LuaStdintTest, ErrorsAreScriptErrors) {
  const Case cases[] = {
      {"stdint.u64('abc')", "Unable to parse a number out of \"abc\""},
      {"stdint.i64('')", "Unable to parse a number out of \"\""},
      {"stdint.u64({})", "u64 constructor arg must be a number or a string"},
      {"stdint.i64(true)", "i64 constructor arg must be a number or a string"},
      {"stdint.u64(1) + 'x'", "Can't get a u64 from argument"},
      {"stdint.i64(1) * {}", "Can't get a i64 from argument"},
      {"stdint.u64(1) + stdint.i64(1)", "u64 expected, got userdata"},
      {"stdint.u64(1) / 0", "by zero"},
      {"stdint.u64(1) % stdint.u64(0)", "by zero"},
      {"stdint.i64(1) / 0", "by zero"},
      {"stdint.i64(1) % 0", "by zero"},
      {"stdint.u64(1) < 2", "attempt to compare"},
  };
  for (const Case& c : cases) {
    const std::string result = eval(c.expression);
    // rfind with position 0 is a prefix test; it keeps a normal value that happens to contain the
    // fragment from passing.
    EXPECT_EQ(result.rfind("error: ", 0), 0u) << c.expression << " gave " << result;
    EXPECT_NE(result.find(c.expected), std::string::npos) << c.expression << " gave " << result;
  }
}

}  // namespace
