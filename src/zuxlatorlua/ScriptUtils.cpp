// SPDX-License-Identifier: MIT
#include "zuxlatorlua/ScriptUtils.h"

#include <exception>
#include <string>
#include <string_view>

#include <lua.hpp>

#include "platform/BasicString.h"
#include "zuerr/TranslateException.h"
#include "zuxlator/CodePages.h"
#include "zuxlator/ErrorsDirectory.h"
#include "zuxlatorlua/PathVariables.h"

namespace zuxlatorlua {

namespace {

// Runs body with a private status; when it ends with an error the JSON
// context becomes the script error. Lua's own errors pass through: only
// the library's exceptions are caught.
template <class Body>
int withStatus(lua_State* L, Body body) {
  int results = 0;
  {
    // The inner block destroys the status before lua_error, which may leave by longjmp and skip
    // destructors.
    zuerr::Status status;
    try {
      results = body(status);
    } catch (const std::exception&) {
      zuerr::translateException(status);
    }
    if (!status.isError()) return results;
    // Lua copies the text, so the message outlives the status it came from.
    lua_pushstring(L, status.contextText());
  }
  return lua_error(L);
}

// Passes the length, so zero bytes inside the text are kept.
void pushText(lua_State* L, const std::string& text) { lua_pushlstring(L, text.data(), text.size()); }

// The description, or nil when none was found.
void pushDescription(lua_State* L, const std::string& description) {
  if (description.empty()) {
    lua_pushnil(L);
  } else {
    pushText(L, description);
  }
}

// Raises a Lua error when the argument is not a number; a negative one wraps, so -1 becomes
// 4294967295.
uint32_t checkLanguage(lua_State* L, int index) {
  return static_cast<uint32_t>(luaL_checkinteger(L, index));
}

// Signed, unlike the language, because failure codes such as -52003 are negative.
int32_t checkCode(lua_State* L, int index) { return static_cast<int32_t>(luaL_checkinteger(L, index)); }

int mbsToUtf8(lua_State* L) {
  const uint32_t lang = checkLanguage(L, 1);
  size_t length = 0;
  // The pointer stays valid through the conversion because the string remains on the stack at
  // index 2.
  const char* text = luaL_checklstring(L, 2, &length);
  return withStatus(L, [&](zuerr::Status& status) {
    const uint32_t selector = zuxlator::codePageSelector(lang, status);
    zuhtl::BasicString utf8;
    zuxlator::mbsToUtf8(text, selector, &utf8, status);
    // On an error nothing is pushed: withStatus then ignores the returned count and raises the
    // status text instead.
    if (!status.isError()) lua_pushlstring(L, utf8.c_str(), utf8.size());
    return 1;
  });
}

// Takes the name as argument 2; argument 1 must be a string too, but its value is not used. An
// unknown name gives an empty string, not nil.
int lookupVariable(lua_State* L) {
  luaL_checkstring(L, 1);
  // Qualified, because the bare name would find this function instead of the lookup in
  // PathVariables.
  lua_pushstring(L, zuxlatorlua::lookupVariable(luaL_checkstring(L, 2)));
  return 1;
}

int expandPath(lua_State* L) {
  luaL_checkstring(L, 1);
  size_t length = 0;
  const char* path = luaL_checklstring(L, 2, &length);
  return withStatus(L, [&](zuerr::Status& status) {
    // Works on a copy, since the expansion edits in place and a Lua string must never be modified.
    std::string expanded(path, length);
    zuxlatorlua::expandPath(expanded, status);
    if (!status.isError()) pushText(L, expanded);
    return 1;
  });
}

// Turns a language number into the name of its directory, or raises the recorded failure as a
// script error.
int convertLangToDir(lua_State* L) {
  const uint32_t lang = checkLanguage(L, 1);
  return withStatus(L, [&](zuerr::Status& status) {
    const std::string dir = zuxlator::languageDirectoryName(lang, status);
    if (!status.isError()) pushText(L, dir);
    return 1;
  });
}

// Takes directory, code and language. A lookup that ends without error but with an empty
// description gives nil, so a script can tell a missing description from a failure, which is
// raised.
int findErrorDescriptionFromErrorsDir(lua_State* L) {
  const std::string dir = luaL_checkstring(L, 1);
  const int32_t code = checkCode(L, 2);
  const uint32_t lang = checkLanguage(L, 3);
  return withStatus(L, [&](zuerr::Status& status) {
    std::string description;
    zuxlator::errorsDirectoryLookup(dir, code, lang, description, status);
    if (!status.isError()) pushDescription(L, description);
    return 1;
  });
}

// Like the lookup above but without a language: the directory is searched as given.
int findErrorDescriptionFromDir(lua_State* L) {
  const std::string dir = luaL_checkstring(L, 1);
  const int32_t code = checkCode(L, 2);
  return withStatus(L, [&](zuerr::Status& status) {
    std::string description;
    zuxlator::directoryLookup(dir, code, description, status);
    if (!status.isError()) pushDescription(L, description);
    return 1;
  });
}

// textBetween(block, opening, closing): what follows the first opening in
// block up to the next closing (or the block's end), or nil when block
// holds no opening. The message tables look their entries up with it.
int textBetween(lua_State* L) {
  size_t blockLength = 0;
  size_t openingLength = 0;
  size_t closingLength = 0;
  const char* block = luaL_checklstring(L, 1, &blockLength);
  const char* opening = luaL_checklstring(L, 2, &openingLength);
  const char* closing = luaL_checklstring(L, 3, &closingLength);
  const std::string_view text(block, blockLength);
  // A literal search, not a Lua pattern, so characters such as "%" or "." need no escaping. An
  // empty opening matches at the start of the block.
  size_t start = text.find(std::string_view(opening, openingLength));
  if (start == std::string_view::npos) {
    lua_pushnil(L);
    return 1;
  }
  start += openingLength;
  // Searching from behind the opening lets both delimiters be the same text. In "k=v;n=w;" with
  // "n=" and ";", the opening is at 4, start becomes 6 and end 7, which gives "w".
  size_t end = text.find(std::string_view(closing, closingLength), start);
  if (end == std::string_view::npos) end = blockLength;
  lua_pushlstring(L, block + start, end - start);
  return 1;
}

}  // namespace

int openScriptUtils(lua_State* L) {
  static const luaL_Reg kFunctions[] = {
      {"mbsToUtf8", mbsToUtf8},
      {"lookupVariable", lookupVariable},
      {"expandPath", expandPath},
      {"convertLangToDir", convertLangToDir},
      {"findErrorDescriptionFromErrorsDir", findErrorDescriptionFromErrorsDir},
      {"findErrorDescriptionFromDir", findErrorDescriptionFromDir},
      // The same lookup under its second name.
      {"findErrorDescriptionFromFile", findErrorDescriptionFromDir},
      {"textBetween", textBetween},
      {nullptr, nullptr}};
  // Leaves the module table on the stack, which is returned as the single result.
  luaL_register(L, "zuxlatorluautils", kFunctions);
  return 1;
}

// An argument that is not a number raises a Lua error; a numeric string comes back as a number.
int unmapErrorCode(lua_State* L) {
  lua_pushinteger(L, luaL_checkinteger(L, 1));
  return 1;
}

}  // namespace zuxlatorlua
