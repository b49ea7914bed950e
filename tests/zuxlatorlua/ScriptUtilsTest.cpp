// SPDX-License-Identifier: MIT
// The C functions offered to scripts, called from Lua in a translator state.
#include <gtest/gtest.h>

#include <string>

#include "XlatorFixture.h"

namespace {

using zutest::LuaXlatorTest;

// chunk is Lua source and expected is its result as eval gives it: nil reads "nil", and a raised
// error reads "error: " followed by its message.
struct Case {
  const char* chunk;
  const char* expected;
};

// Variable names are case-sensitive, and an unknown one gives an empty text, not an error, so
// '$_nosuch/a' expands to "\a". expandPath turns forward slashes into backslashes and replaces
// variables anywhere in the path, even where a second drive lands in the middle. A variable's name
// ends at a backslash, so a path that ends in the name itself is refused.
TEST_F(LuaXlatorTest, PathVariablesAndExpansion) {
  const Case cases[] = {
      {"return zuxlatorluautils.lookupVariable('x', '_zuShared32Dir')", "C:\\ZU-RT\\SYSTEM"},
      {"return zuxlatorluautils.lookupVariable('x', '_zuSharedDir')", "C:\\ZU-RT\\SYSTEM"},
      {"return zuxlatorluautils.lookupVariable('x', '_commonAppDataDir')", "C:\\ZU-RT"},
      {"return zuxlatorluautils.lookupVariable('x', '_tempDir')", "c:\\temp"},
      {"return zuxlatorluautils.lookupVariable('x', '_ZUSHARED32DIR')", ""},
      {"return zuxlatorluautils.lookupVariable('x', '_nosuch')", ""},
      {"return zuxlatorluautils.expandPath('x', zuxlatorlua_settings.zuSharedErrorsDir)",
       "C:\\ZU-RT\\SYSTEM\\Errors"},
      {"return zuxlatorluautils.expandPath('x', zuxlatorlua_settings.MIErrorsDir)",
       "C:\\ZU-RT\\SYSTEM\\shared\\MIerrors"},
      {"return zuxlatorluautils.expandPath('x', '$_nosuch/a')", "\\a"},
      {"return zuxlatorluautils.expandPath('x', 'a/b\\\\c')", "a\\b\\c"},
      {"return zuxlatorluautils.expandPath('x', '$_commonAppDataDir/$_tempDir/y')",
       "C:\\ZU-RT\\c:\\temp\\y"},
      {"return zuxlatorluautils.expandPath('x', '')", ""},
      // No backslash after the name: the message is the failure's context.
      {"return zuxlatorluautils.expandPath('x', 'a/$_tempDir')",
       R"(error: {"error_constant":"zuapalerr_invalidParameter","file":"zuxlatormgr\\zuxlatormgr","line":75,)"
       R"("component":"zuVarnok","zuxlator_debug":{"zuxlatordll":"plugin dll path invalid","dllPath":"a\\$_tempDir"}})"},
      {"return select(2, pcall(zuxlatorluautils.expandPath, 'x'))",
       "bad argument #2 to '?' (string expected, got no value)"},
      {"return select(2, pcall(zuxlatorluautils.lookupVariable, 1, {}))",
       "bad argument #2 to '?' (string expected, got table)"},
  };
  // Where pcall calls a C function directly, Lua has no name from a call site, which is why those
  // messages say '?' in place of the function.
  for (const Case& c : cases) EXPECT_EQ(eval(c.chunk), c.expected) << c.chunk;
}

// textBetween returns what follows the first marker, up to the second marker or, if that does not
// come, to the end of the text: after '\n[2] ' the result runs on through the blank line. Zero
// bytes count as ordinary characters, and a missing first marker gives nil. The table rows ask for
// parts of keys, such as -25020, and for a key with its delimiter attached; none of these may
// match.
TEST_F(LuaXlatorTest, TextBetweenAndTheTablesThatLookUpWithIt) {
  const Case cases[] = {
      {"return zuxlatorluautils.textBetween('\\n[1] one\\n[2] two\\n\\nlines', '\\n[2] ', '\\n[')", "two\n\nlines"},
      {"return zuxlatorluautils.textBetween('\\n[1] one\\n[2] two', '\\n[1] ', '\\n[')", "one"},
      {"return zuxlatorluautils.textBetween('\\n[1] one', '\\n[3] ', '\\n[')", "nil"},
      {"return zuxlatorluautils.textBetween('a\\0b=c\\0', 'b=', '\\0') .. '|'", "c|"},
      {"return zuxlatorluautils.textBetween('abc', '', 'c')", "ab"},
      {"return select(2, pcall(zuxlatorluautils.textBetween, 'abc', 'a'))",
       "bad argument #3 to '?' (string expected, got no value)"},
      // Only what a table holds, asked as the table's key type.
      {"return require('errors_eng').getString(-250201)", "The session handle is NULL.\n\nProvide a valid session handle."},
      {"return tostring(require('errors_eng').getString('-250201'))", "nil"},
      {"return tostring(require('errors_eng').getString(-25020))", "nil"},
      {"return require('errors_eng').getString(250212):sub(-6)", "twice."},
      {"return require('commonTerms_eng').getString('kAuxTermColonSpaceSeparator') .. '|'", ": |"},
      {"return require('commonTerms_eng').getString('atat_kUsageTypeConfigurationListName')", "Configuration List Name"},
      {"return tostring(require('commonTerms_eng').getString('kUsageTypeValue = \"'))", "nil"},
      {"return tostring(require('commonTerms_eng').getString('UsageTypeValue'))", "nil"},
      {"return tostring(require('commonTerms_eng').getString(1))", "nil"},
  };
  for (const Case& c : cases) EXPECT_EQ(eval(c.chunk), c.expected) << c.chunk;
}

// Directory names exist for languages 0 to 5, and 6 is the first number refused. Byte 233 is one
// accented letter in the code page of language 0 and becomes the two bytes 195 and 169 in UTF-8.
// The short and long names do not mirror each other for unknown input: 'zzz' gives 'Zzzzzzz', but
// the way back gives nil.
TEST_F(LuaXlatorTest, LanguagesAndConversion) {
  const Case cases[] = {
      {"return zuxlatorluautils.convertLangToDir(0)", "English"},
      {"return zuxlatorluautils.convertLangToDir(1)", "French"},
      {"return zuxlatorluautils.convertLangToDir(2)", "German"},
      {"return zuxlatorluautils.convertLangToDir(3)", "Japanese"},
      {"return zuxlatorluautils.convertLangToDir(4)", "Korean"},
      {"return zuxlatorluautils.convertLangToDir(5)", "ChineseS"},
      {"return zuxlatorluautils.mbsToUtf8(0, 'plain')", "plain"},
      {"return zuxlatorluautils.mbsToUtf8(0, '\\233') == '\\195\\169'", "true"},
      {"return zuxlatorluautils.mbsToUtf8(7, 'plain')", "error: "},
      {"return zuxlatorluautils.convertLangToDir(6)", "error: "},
      {"return select(2, pcall(zuxlatorluautils.mbsToUtf8, 'x', 'plain'))",
       "bad argument #1 to '?' (number expected, got string)"},
      {"return require('zumxl_utilities').convertLangShortToLong('zzz')", "Zzzzzzz"},
      {"return require('zumxl_utilities').convertLangLongToShort('ChineseS')", "chs"},
      {"return require('zumxl_utilities').convertLangLongToShort('Zzzzzzz')", "nil"},
  };
  for (const Case& c : cases) {
    const std::string result = eval(c.chunk);
    // A bare "error: " is a marker here, not the full result: such rows need just the quoted
    // "invalid language" somewhere in the message. The std::string makes this a comparison of
    // text, not of pointers.
    if (std::string(c.expected) == "error: ") {
      EXPECT_NE(result.find("\"invalid language\""), std::string::npos) << c.chunk << " gave " << result;
    } else {
      EXPECT_EQ(result, c.expected) << c.chunk;
    }
  }
}

// Code 7 is defined under English and code 8 in Errors itself, while French exists but is empty. A
// search of the English directory therefore does not find 8, but a search from the Errors
// directory in language 1 goes past the empty French one and finds it there. Code 9 is in no file
// and gives nil.
TEST_F(LuaXlatorTest, ExplanationFileLookups) {
  const char* kFile =
      "<?xml version=\"1.0\">\n<zudocument>\n<zuerror code=\"7\">\nseven\n</zuerror>\n</zudocument>\n";
  root_.write("SYSTEM/Errors/English/a.txt", kFile);
  root_.write("SYSTEM/Errors/b.txt",
              "<?xml version=\"1.0\">\n<zudocument>\n<zuerror code=\"8\">\neight\n</zuerror>\n</zudocument>\n");
  root_.makeDirectory("SYSTEM/Errors/French");
  const Case cases[] = {
      {"return zuxlatorluautils.findErrorDescriptionFromDir('C:\\\\ZU-RT\\\\SYSTEM\\\\Errors\\\\English', 7)", "seven"},
      {"return zuxlatorluautils.findErrorDescriptionFromFile('C:\\\\ZU-RT\\\\SYSTEM\\\\Errors/English', 7)", "seven"},
      {"return zuxlatorluautils.findErrorDescriptionFromDir('C:\\\\ZU-RT\\\\SYSTEM\\\\Errors\\\\English', 8)", "nil"},
      {"return zuxlatorluautils.findErrorDescriptionFromErrorsDir('C:\\\\ZU-RT\\\\SYSTEM\\\\Errors', 7, 0)", "seven"},
      {"return zuxlatorluautils.findErrorDescriptionFromErrorsDir('C:\\\\ZU-RT\\\\SYSTEM\\\\Errors', 8, 1)", "eight"},
      {"return zuxlatorluautils.findErrorDescriptionFromErrorsDir('C:\\\\ZU-RT\\\\SYSTEM\\\\Errors', 9, 1)", "nil"},
  };
  for (const Case& c : cases) EXPECT_EQ(eval(c.chunk), c.expected) << c.chunk;
  // A directory that does not exist is an error, not "not found".
  const std::string missing = eval("return zuxlatorluautils.findErrorDescriptionFromDir('C:\\\\ZU-RT\\\\nosuch', 7)");
  // rfind with position 0 can match at the start alone, so this tests for a prefix.
  EXPECT_EQ(missing.rfind("error: {", 0), 0u) << missing;
  EXPECT_NE(missing.find("\"open dir failed\""), std::string::npos) << missing;
  EXPECT_EQ(lua_gettop(L()), 0);
}

}  // namespace
