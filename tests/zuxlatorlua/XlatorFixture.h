// SPDX-License-Identifier: MIT
#pragma once
// A scripted translator over a fresh temporary root, with helpers that run
// Lua in its state and make description requests through its entries.
#include <gtest/gtest.h>

#include <cstdlib>
#include <lua.hpp>
#include <string>

#include "support/TempRoot.h"
#include "zuerr/Status.h"
#include "zuxlator/Xlator.h"
#include "zuxlatorlua/ScriptedXlator.h"
#include "zuxlatorlua/Settings.h"

namespace zutest {

// Gives tests a live scripted translator and turns what it returns into std::string. The fixture
// creates the translator in SetUp and destroys it in TearDown; the helpers in between run chunks
// in its Lua state or call its description entries. Those entries receive this allocator, where
// size 0 frees and any other size allocates or resizes, so the fixture can release the returned
// text through the same function.
inline void* testAllocator(void* ptr, uint32_t size, void*, zuerr::Status*) {
  if (size == 0) {
    std::free(ptr);
    return nullptr;
  }
  return std::realloc(ptr, size);
}

// Runs a chunk in L; its first result as text, or "error: " and the message.
inline std::string evalIn(lua_State* L, const std::string& chunk) {
  // The height is restored at the end, so a load error, a runtime error and a result all leave the
  // stack as it was found.
  const int top = lua_gettop(L);
  std::string result;
  if (luaL_loadstring(L, chunk.c_str()) != 0 || lua_pcall(L, 0, 1, 0) != 0) {
    result = "error: " + std::string(lua_tostring(L, -1));
  } else {
    lua_getglobal(L, "tostring");
    // Moves tostring below the chunk's result, the order lua_call expects of a function and its
    // argument.
    lua_insert(L, -2);
    lua_call(L, 1, 1);
    // Copied before lua_settop drops the Lua string that owns the characters.
    result = lua_tostring(L, -1);
  }
  lua_settop(L, top);
  return result;
}

class LuaXlatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zuerr::Status status;
    xlator_ = zuxlatorlua::createScriptedXlator(zuxlator::kScriptedXlatorName,
                                                zuxlatorlua::kSettingsJson, &status);
    // A fatal failure here skips the test body, but TearDown still runs, which is why it checks
    // for null.
    ASSERT_NE(xlator_, nullptr) << status.contextText();
  }
  void TearDown() override {
    if (xlator_ != nullptr) xlator_->destroy(xlator_);
  }

  // The cast holds because the fixture's handle comes from createScriptedXlator. The state must
  // not be used after the translator is destroyed.
  lua_State* L() const { return reinterpret_cast<zuxlatorlua::ScriptedXlator*>(xlator_)->L; }
  std::string eval(const std::string& chunk) const { return evalIn(L(), chunk); }

  // The description, or "" when the entry returned none.
  std::string staticDesc(int32_t code, uint32_t lang, zuerr::Status& status) const {
    return take(xlator_->getStaticDesc(xlator_, code, lang, testAllocator, nullptr, &status));
  }
  std::string dynamicDesc(const std::string& context, uint32_t lang, const char* format,
                          zuerr::Status& status) const {
    return take(xlator_->getDynamicDesc(xlator_, context.c_str(), lang, format, testAllocator,
                                        nullptr, &status));
  }

  // One line per json1 item: section, type, [key], values joined by "|".
  std::string flatten(const std::string& document) const {
    // A dynamic item of type t with key k and value ["a","b"] becomes "dynamic t [k] a|b", and a
    // missing key is written as [nil]. Dynamic items come before debug items, whatever their order
    // in the document.
    static const char* kFlatten = R"(
      -- rest_of_input_json with sorted members, as cjson's order is its own.
      local function canonical(v)
        if type(v) ~= "table" then return cjson.encode(v) end
        local keys = {}
        for k in pairs(v) do keys[#keys + 1] = k end
        table.sort(keys, function(a, b) return tostring(a) < tostring(b) end)
        local parts = {}
        for _, k in ipairs(keys) do parts[#parts + 1] = cjson.encode(tostring(k)) .. ":" .. canonical(v[k]) end
        return "{" .. table.concat(parts, ",") .. "}"
      end
      local doc = cjson.decode(...)
      local lines = {}
      for _, part in ipairs({ "dynamic", "debug" }) do
        for _, item in ipairs(doc[part]) do
          local value = item.value
          if type(value) == "table" then value = table.concat(value, "|") end
          if item.key == "rest_of_input_json" then value = canonical(cjson.decode(value)) end
          lines[#lines + 1] = part .. " " .. item.type .. " [" .. tostring(item.key) .. "] " .. tostring(value)
        end
      end
      return table.concat(lines, "\n"))";
    luaL_loadstring(L(), kFlatten);
    // Pushed with its length after the chunk, so it arrives as the chunk's one argument, read
    // there as "...".
    lua_pushlstring(L(), document.data(), document.size());
    if (lua_pcall(L(), 1, 1, 0) != 0) {
      std::string message = "error: " + std::string(lua_tostring(L(), -1));
      lua_pop(L(), 1);
      return message;
    }
    std::string lines = lua_tostring(L(), -1);
    lua_pop(L(), 1);
    return lines;
  }

  // Declared as a member, the root exists before SetUp creates the translator and goes away after
  // TearDown has destroyed it.
  TempRoot root_;
  zuxlator::Xlator* xlator_ = nullptr;

 private:
  // Takes ownership of the text: it is copied, then freed with the allocator that made it.
  static std::string take(char* text) {
    if (text == nullptr) return {};
    std::string copy = text;
    testAllocator(text, 0, nullptr, nullptr);
    return copy;
  }
};

}  // namespace zutest
