// SPDX-License-Identifier: MIT
// The scripts' cjson library against lua-cjson itself, loaded into the same
// state: every text decoded and every value encoded gives the same result,
// or the same error message.
#include "zuxlatorlua/Cjson.h"

#include <gtest/gtest.h>

#include <lua.hpp>
#include <random>
#include <string>
#include <vector>

extern "C" {
#include <lua-cjson.h>
}

namespace {

// Runs `chunk` with both libraries in turn as its argument `json` and
// returns what each gave, results and errors alike, as text.
class CjsonAgainstLuaCjson : public ::testing::Test {
 protected:
  // Loads lua-cjson as the global "oracle" and the library under test as "ours", then defines two
  // Lua helpers. The function show prints numbers with 17 significant digits, which tells any two
  // different doubles apart and keeps the sign of -0, and puts the type before each key, so 1 and
  // "1" differ. It prints "null" only for a value equal to oracle.null, so both libraries must use
  // the same null. The function both runs the chunk under pcall once per library, which turns an
  // error into comparable text instead of ending the test.
  void SetUp() override {
    L = luaL_newstate();
    luaL_openlibs(L);
    luaopen_cjson(L);
    lua_setglobal(L, "oracle");
    lua_settop(L, 0);
    zuxlatorlua::openCjson(L);
    lua_setglobal(L, "ours");
    lua_settop(L, 0);
    // Values as comparable text: tables with sorted keys, null named.
    ASSERT_EQ(luaL_dostring(L, R"(
      function show(v, seen)
        if type(v) == "table" then
          local keys = {}
          for k in pairs(v) do keys[#keys + 1] = k end
          table.sort(keys, function(a, b)
            if type(a) == type(b) then return a < b end
            return type(a) < type(b)
          end)
          local parts = {}
          for _, k in ipairs(keys) do parts[#parts + 1] = type(k) .. ":" .. tostring(k) .. "=" .. show(v[k]) end
          return "{" .. table.concat(parts, ",") .. "}"
        elseif type(v) == "userdata" and v == oracle.null then
          return "null"
        elseif type(v) == "number" then
          return string.format("%.17g", v)
        elseif type(v) == "string" then
          return string.format("%q", v)
        end
        return type(v) .. ":" .. tostring(v)
      end
      function both(f, arg)
        local results = {}
        for _, lib in ipairs({oracle, ours}) do
          local ok, value = pcall(f, lib, arg)
          results[#results + 1] = (ok and "ok " or "error ") .. (ok and show(value) or tostring(value))
        end
        return results[1], results[2]
      end
    )"),
              0)
        << lua_tostring(L, -1);
  }
  void TearDown() override { lua_close(L); }

  // Decodes `text` with both; their results.
  std::pair<std::string, std::string> decode(const std::string& text) {
    // The stack is built in the order call() expects: the function both, the chunk, then its
    // argument. The text is pushed with its length, so zero bytes inside it reach the decoders.
    lua_getglobal(L, "both");
    luaL_loadstring(L, "local lib, text = ... return lib.decode(text)");
    lua_pushlstring(L, text.data(), text.size());
    return call();
  }

  // Encodes the value `expression` gives with both; their results.
  std::pair<std::string, std::string> encode(const std::string& expression) {
    // The expression becomes part of the chunk's source, so it is evaluated anew for each library
    // and may use Lua globals such as oracle.
    lua_getglobal(L, "both");
    if (luaL_loadstring(L, ("local lib = ... return lib.encode(" + expression + ")").c_str()) != 0) {
      // The failure has to be reported here: the two empty strings returned are equal, so the
      // caller's comparison would pass.
      ADD_FAILURE() << lua_tostring(L, -1);
      lua_settop(L, 0);
      return {};
    }
    // Fills the argument slot, as call() passes two arguments and the chunk ignores this one.
    lua_pushnil(L);
    return call();
  }

  lua_State* L = nullptr;

 private:
  // Expects the function both and its two arguments on the stack, and returns lua-cjson's result
  // first, ours second. Whatever happens, the stack is empty afterwards, ready for the next text.
  std::pair<std::string, std::string> call() {
    if (lua_pcall(L, 2, 2, 0) != 0) {
      ADD_FAILURE() << lua_tostring(L, -1);
      lua_settop(L, 0);
      return {};
    }
    // Copied before the stack is cleared, because Lua may free the strings once they are popped.
    std::pair<std::string, std::string> out{lua_tostring(L, -2), lua_tostring(L, -1)};
    lua_settop(L, 0);
    return out;
  }
};

// Valid and malformed texts are mixed freely, since no expected result is written down: lua-cjson
// decides whether a text such as 0x1F, nan or a lone surrogate is accepted. 1e400 is too large for
// a double and 1e-400 too small. These are C strings, so texts containing a zero byte are tested
// separately.
const char* const kTexts[] = {
    "{}", "[]", "null", "true", "false", "0", "-0", "1e5", "1.5e-3", "-12.25", "123456789012345678",
    R"({"a":1,"b":[1,2,{"c":null}],"d":"x"})", R"([1,,2])", R"([1,2,])", R"({"a":1,})", R"({"a" 1})", R"({1:2})",
    R"("\"\\\/\b\f\n\r\t")", R"("\u0041\u00e9\u20ac\ud83d\ude00")", R"("\u0000")", R"("\ud800")", R"("\udc00x")",
    R"("\uzzzz")", R"("\q")", "\"unterminated", "\"a\\", "  {  \"a\" : [ 1 , 2 ] }  ", "{} x", "[1] [2]",
    "01", "0x1F", "+1", "-", "--1", "1.", ".5", "inf", "-inf", "nan", "Infinity", "NaN", "nul", "tru", "falsey",
    "\xEF\xBB\xBF{}", "\x01", "", " ", "\t\r\n", "a", "[\"a\"\"b\"]", "{\"a\":}", "{\"a\"}", "[", "]", "{", "}",
    "\"\x01\x1f\x7f\"", "1e400", "-1e400", "2.5E+3", "[[[[[]]]]]",
    "{\"k\":{\"k\":{\"k\":[true,false,null]}}}", "\"\xC3\xA9\xFF\xFE\"", "[1e-400]",
};

TEST_F(CjsonAgainstLuaCjson, DecodesEveryTextAlike) {
  for (const char* text : kTexts) {
    const auto [oracle, ours] = decode(text);
    EXPECT_EQ(ours, oracle) << "text: " << text;
  }
  // Texts with a byte 0 inside, and the UTF-16 check.
  for (const std::string& text : {std::string("[1]\0", 4), std::string("\0[", 2), std::string("[\0", 2),
                                 std::string("\"a\0b\"", 5)}) {
    // In "\0[" and "[\0" the zero is one of the first two bytes, where lua-cjson looks for UTF-16;
    // in the other two texts it comes later and reaches the parser itself.
    const auto [oracle, ours] = decode(text);
    EXPECT_EQ(ours, oracle) << "text of " << text.size() << " bytes";
  }
}

TEST_F(CjsonAgainstLuaCjson, NestingLimitIsTheSame) {
  // The depths lie on both sides of 1000, the default limit of lua-cjson, with 3000 well beyond
  // it.
  for (const int depth : {999, 1000, 1001, 3000}) {
    const std::string arrays = std::string(depth, '[') + std::string(depth, ']');
    const auto [oracle, ours] = decode(arrays);
    EXPECT_EQ(ours, oracle) << depth << " arrays";
    std::string objects;
    // For a depth of 2 this gives {"a":{"a":1}}.
    for (int i = 0; i < depth; ++i) objects += "{\"a\":";
    objects += "1" + std::string(depth, '}');
    const auto [oracleObjects, oursObjects] = decode(objects);
    EXPECT_EQ(oursObjects, oracleObjects) << depth << " objects";
    // The loop adds its tables inside t, so there is one level more than depth: 999 encodes 1000
    // nested tables and 1000 encodes 1001, again on both sides of the limit.
    const std::string nest = "(function() local t = {} local c = t for i = 1, " + std::to_string(depth) +
                             " do c[1] = {} c = c[1] end return t end)()";
    const auto [oracleEncoded, oursEncoded] = encode(nest);
    EXPECT_EQ(oursEncoded, oracleEncoded) << depth << " tables";
  }
}

TEST_F(CjsonAgainstLuaCjson, EncodesEveryValueAlike) {
  // Several tables probe when lua-cjson treats integer keys as an array. By default it refuses one
  // whose highest index is above 10 and also more than twice the number of entries: {[10] = 1} is
  // still an array padded with nulls, while {[11] = 1} is an error, as is {[20] = 1, [19] = 2}
  // with 20 against 2 entries. The keys around 2^31 lie at the edge of a signed 32-bit integer.
  const char* const values[] = {
      "nil", "true", "false", "0", "-0", "1", "-1", "0.1", "1/3", "1e15", "1e16", "123456789012345", "2^53", "1e-7",
      "-1.5e300", "1/0", "-1/0", "0/0", "'plain'", "'\"quoted\" and \\\\ back'", "'/path/to/file'",
      "'\\0\\1\\31\\127\\128\\255'", "'tab\\tline\\nreturn\\rfeed\\fback\\b'", "{}", "{1, 2, 3}", "{1, nil, 3}",
      "{[1] = 'a', [2] = 'b'}", "{[2] = 'b'}", "{[11] = 1}", "{[10] = 1}", "{[20] = 1, [19] = 2}", "{[0] = 1}",
      "{[-1] = 1}", "{[1.5] = 1}", "{a = 1}", "{[1] = 1, a = 2}", "{[true] = 1}", "{{}, {{}}}", "{x = {y = {z = 'w'}}}",
      "{[1e300] = 1}", "{[2^31] = 1}", "{[2^31 - 1] = 1}", "print", "coroutine.create(print)", "io.stdout",
      "oracle.null", "{oracle.null}", "{a = oracle.null}", "{[1] = 'x', [3] = 'y'}", "{n = 1/0}",
  };
  for (const char* value : values) {
    const auto [oracle, ours] = encode(value);
    EXPECT_EQ(ours, oracle) << "value: " << value;
  }
}

// Texts made from pieces of JSON, many of them malformed.
TEST_F(CjsonAgainstLuaCjson, DecodesGeneratedTextsAlike) {
  const char* const pieces[] = {"{", "}", "[", "]", ",", ":", "\"k\"", "\"\\u00", "\\", "1", "-", "e", ".",
                                "true", "null", " ", "\"", "0x", "\xC3", "n", "\"\\ud83d\\ude00\"", "I"};
  // The fixed seed gives the same 5000 texts on every run, so a mismatch can be reproduced.
  std::mt19937 random(20240516);
  for (int i = 0; i < 5000; ++i) {
    std::string text;
    // From 1 to 12 pieces: "1", "e", "-", "1" join into a valid number, while a lone quote leaves
    // a string open.
    const int count = 1 + static_cast<int>(random() % 12);
    for (int j = 0; j < count; ++j) text += pieces[random() % std::size(pieces)];
    const auto [oracle, ours] = decode(text);
    // Stops at the first mismatch rather than reporting thousands with the same cause.
    ASSERT_EQ(ours, oracle) << "text: " << text;
  }
}

}  // namespace
