// SPDX-License-Identifier: MIT
// Building a scripted translator state: its environment and every way the
// creation fails.
#include <gtest/gtest.h>

#include <lua.hpp>
#include <string>
#include <vector>

#include "XlatorFixture.h"
#include "zuerr/ContextWriter.h"
#include "zuxlatorlua/Preload.h"

namespace {

using zutest::LuaXlatorTest;

// Each chunk runs through eval in the fixture's state, and its result comes back as text, so
// booleans and nil are compared as words. With both search paths empty, require finds errors_eng
// but not errors_fra. The extra parentheses around a pcall keep its first result and drop the
// error message.
TEST_F(LuaXlatorTest, FreshStateHasTheSettingsAndNoSearchPath) {
  const struct {
    const char* chunk;
    const char* expected;
  } cases[] = {
      {"return package.path", ""},
      {"return package.cpath", ""},
      {"return (pcall(require, 'errors_fra'))", "false"},
      {"return (pcall(require, 'errors_eng'))", "true"},
      {"return (pcall(require, 'util'))", "false"},
      {"return zuxlatorlua_name", "mxlator_zuVarnok"},
      {"return zuxlatorlua_settings.driverName", "zuVarnok"},
      {"return zuxlatorlua_settings.MIErrorsDir", "$_zuShared32Dir/shared/MIerrors"},
      {"return zuxlatorlua_xlator == require('mxlator')", "true"},
      {"return zumxl_unmapErrorCode(-250200)", "-250200"},
      {"return type(lfs.attributes) .. type(cjson.encode) .. type(stdint.u64) .. type(zuxlatorluautils.expandPath)",
       "functionfunctionfunctionfunction"},
      {"return require('cjson') == cjson and require('lfs') == lfs", "true"},
      {"return type(io.open) .. type(os.time) .. type(debug.traceback) .. type(math.floor)",
       "functionfunctionfunctionfunction"},
      // newproxy as Lua's own.
      {"return (select(2, pcall(function() return newproxy(5) end)):match('bad argument.*'))",
       "bad argument #1 to 'newproxy' (boolean or proxy expected)"},
      {"local p = newproxy(true) return tostring(getmetatable(newproxy(p)) == getmetatable(p)) .."
       " tostring(getmetatable(newproxy(false)))",
       "truenil"},
  };
  for (const auto& c : cases) EXPECT_EQ(eval(c.chunk), c.expected) << c.chunk;
  EXPECT_EQ(lua_gettop(L()), 0);
}

// rawget looks into _G without opening a library, while a plain read such as io.write opens it.
// The first row must therefore stay ahead of the rows that read io, os or table. After first use a
// library is an ordinary entry in _G and package.loaded, so require('os') and os give one table,
// and setting io to nil does not open it again.
TEST_F(LuaXlatorTest, LibrariesTheScriptsDoNotUseOpenOnFirstUse) {
  // In order: each case sees what the cases before it opened.
  const struct {
    const char* chunk;
    const char* expected;
  } cases[] = {
      {"return tostring(rawget(_G, 'io')) .. tostring(package.loaded.os) .. tostring(rawget(_G, 'lfs')) .."
       " tostring(rawget(_G, 'table'))",
       "nilnilnilnil"},
      {"return type(package.loaded.string) .. type(package.loaded.cjson) .. type(package.loaded.zuxlatorluautils)",
       "tabletabletable"},
      // Read as a global: opened, and then an ordinary global and module.
      {"return type(io.write) .. type(rawget(_G, 'io')) .. tostring(package.loaded.io == io)", "functiontabletrue"},
      // Required: the same table as the global.
      {"return tostring(require('os') == os) .. tostring(rawget(_G, 'os') ~= nil)", "truetrue"},
      {"return tostring(require('stdint') == stdint) .. tostring(stdint.u64(7))", "true7"},
      {"return math.floor(2.5) .. tostring(package.preload.math)", "2nil"},
      {"return table.concat({'a', 'b'}, ',')", "a,b"},
      // Opened once: a library set aside stays set aside.
      {"io = nil return tostring(io)", "nil"},
      {"return tostring(no_such_global)", "nil"},
  };
  for (const auto& c : cases) EXPECT_EQ(eval(c.chunk), c.expected) << c.chunk;
}

// The loop counter appended to each string makes all 20000 distinct, so Lua cannot hand back a
// string it already holds and must allocate over 2000 bytes each time. With no collection at all
// that would come to at least 40,000,000 bytes, about 39,000 KB.
TEST_F(LuaXlatorTest, AScriptThatMakesGarbageWithoutEndIsStillCollected) {
  // About 40 MB of strings made and dropped: the state's collector waits
  // longer than Lua's default, but it still runs.
  const std::string peak = eval(
      "local peak = 0 "
      "for i = 1, 20000 do "
      "  local s = string.rep(string.char(65 + i % 26), 2000) .. i "
      "  peak = math.max(peak, collectgarbage('count')) "
      "end "
      "return math.floor(peak)");
  // collectgarbage('count') reports KB, so the bound is 16384 KB. math.floor in the chunk leaves
  // whole digits for std::stoi, which throws if an error text came back instead.
  EXPECT_LT(std::stoi(peak), 16 * 1024) << peak << " KB";
  // The globals, made with room before the libraries, are the globals.
  EXPECT_EQ(eval("return tostring(_G == getfenv(0)) .. tostring(_G.string == string)"), "truetrue");
}

// The rows share one state, so the row expecting nil for errors_eng and json has to come before
// those that require them. The comparison with package.loaded shows that a later require returns
// the stored table and does not load the module again.
TEST_F(LuaXlatorTest, TheLibrarysModulesAreCompiledWhenFirstRequired) {
  const struct {
    const char* chunk;
    const char* expected;
  } cases[] = {
      // Required by the set-up: loaded.
      {"return type(package.loaded.mxlator)", "table"},
      // Not yet required (the translation module requires the language
      // names and the terms where a request first needs them, and the set-up
      // decodes with cjson itself): a loader waits in package.preload.
      {"return tostring(package.loaded.errors_eng) .. tostring(package.loaded.commonTerms_eng) .."
       " tostring(package.loaded.zumxl_utilities) .. tostring(package.loaded.json)",
       "nilnilnilnil"},
      {"return type(package.preload.errors_eng) .. type(package.preload.zumxl_defaultAttrTable) .."
       " type(package.preload.json)",
       "functionfunctionfunction"},
      {"return require('json').decode('[1]')[1]", "1"},
      {"return require('errors_eng').getString(-250200) ~= nil", "true"},
      {"return require('errors_eng') == package.loaded.errors_eng", "true"},
      // The loader gives the chunk what require gives it: the module's name.
      {"package.preload.probe = function(...) return select('#', ...) .. (...) end return require('probe')",
       "1probe"},
  };
  for (const auto& c : cases) EXPECT_EQ(eval(c.chunk), c.expected) << c.chunk;
}

// The chunk calls the set-up again with its own name and settings, which rebuilds package.path.
// Each directory becomes one "?.lua" pattern: the variable is expanded, the empty entry between
// ";;" is dropped, "/opt/x/" gains no second slash, and backslashes become forward slashes.
TEST_F(LuaXlatorTest, SearchPathComesFromTheSettingsDirectories) {
  // The eight backslashes in the literal are four in the Lua source, two in the JSON text and one
  // in the decoded path, so c:\a becomes c:/a/?.lua.
  EXPECT_EQ(eval("zuxlatorlua_setupEnv('x', '{\"zuxlatorlua_xlator\":\"mxlator\","
                 "\"zuxlatorlua_path\":\"$_zuShared32Dir/lua;;/opt/x/;c:\\\\\\\\a\"}') "
                 "return package.path"),
            "C:/ZU-RT/SYSTEM/lua/?.lua;/opt/x/?.lua;c:/a/?.lua");
  EXPECT_EQ(eval("return zuxlatorlua_name .. package.cpath"), "x");
}

int finalized = 0;

int noteFinalized(lua_State*) {
  ++finalized;
  return 0;
}

// Each row gets a translator of its own, since destroy ends the state. The rows attach __gc by
// different routes, and a check for finalizers that overlooked one of them would leave that row's
// count at 0.
TEST(LuaHostClose, EveryFinalizerAScriptMadeRunsWhenTheTranslatorIsDestroyed) {
  // A state that no finalizer would notice is given back without being
  // collected; each way a script can make a finalizer still gets it run.
  const struct {
    const char* what;
    const char* chunk;
  } cases[] = {
      {"a proxy", "getmetatable(newproxy(true)).__gc = noteFinalized"},
      {"a proxy sharing a metatable",
       "local p = newproxy(true) getmetatable(p).__gc = noteFinalized keep = newproxy(p)"},
      {"a registered metatable given a __gc", "keep = stdint.u64(1) getmetatable(keep).__gc = noteFinalized"},
      {"the debug library", "keep = stdint.u64(1) debug.setmetatable(keep, { __gc = noteFinalized })"},
  };
  for (const auto& c : cases) {
    zuerr::Status status;
    zuxlator::Xlator* xlator =
        zuxlatorlua::createScriptedXlator(zuxlator::kScriptedXlatorName, zuxlatorlua::kSettingsJson, &status);
    ASSERT_NE(xlator, nullptr) << status.contextText();
    // reinterpret_cast leaves the address as it is, so this relies on the Xlator part sitting at
    // the very start of ScriptedXlator.
    lua_State* L = reinterpret_cast<zuxlatorlua::ScriptedXlator*>(xlator)->L;
    lua_register(L, "noteFinalized", noteFinalized);
    // The appended return proves that the chunk ran to its end, since an error would give another
    // text.
    ASSERT_EQ(zutest::evalIn(L, std::string(c.chunk) + " return 'made'"), "made") << c.what;
    // Reset between making and destroying, so that a finalizer run during the chunk is not
    // mistaken for one run by destroy.
    finalized = 0;
    xlator->destroy(xlator);
    // At least one, not exactly one: with the shared metatable both p and keep carry the
    // finalizer, so that row can count two.
    EXPECT_GE(finalized, 1) << c.what;
  }
}

// The key is the stored name without its last ending, which must be .lua or .luac in lower case.
// "a.b.luac" gives "a.b", so inner dots stay, while "x.lua.bak" and a bare "lua" give an empty
// key.
TEST(LuaPreloadKey, KeepsOnlyLuaAndLuacNames) {
  const struct {
    const char* stored;
    const char* key;
  } cases[] = {{"mxlator.lua", "mxlator"}, {"a.b.luac", "a.b"}, {"notes.txt", ""},
               {"mxlator.LUA", ""},        {"lua", ""},         {"x.lua.bak", ""}};
  for (const auto& c : cases) EXPECT_EQ(zuxlatorlua::preloadKey(c.stored), c.key) << c.stored;
}

// A recipe's context after a failed creation, which must return null.
std::string failedCreation(const zuxlatorlua::StateRecipe& recipe, const char* info,
                           int32_t expectedCode) {
  // The status must start without an error, because createScriptedXlator makes nothing when handed
  // one that already holds an error.
  zuerr::Status status;
  EXPECT_EQ(zuxlatorlua::createScriptedXlator("mxlator_zuVarnok", info, recipe, &status), nullptr);
  EXPECT_EQ(status.code, expectedCode);
  return status.contextText();
}

// An allocator that hands out nothing keeps Lua from getting even its first block. The expected
// context has no internal_error member, as without a state there is no Lua message to report.
TEST(LuaHostCreation, AStateThatCannotBeMadeIsMemoryFull) {
  zuxlatorlua::StateRecipe recipe;
  recipe.allocate = [](void*, void*, size_t, size_t) -> void* { return nullptr; };
  const std::string context = failedCreation(recipe, zuxlatorlua::kSettingsJson, -52000);
  EXPECT_EQ(context,
            R"({"error_constant":"zuapalerr_memoryFull","file":"zuxlatorlua\\zuxlatorlua","line":261,)"
            R"("component":"zuVarnok","zuxlatorlua_debug":{"debug":"failed to create lua state"}})");
}

int openedAfterFailure = 0;

// Libraries open in array order. The opener of boom builds its error text from its first argument,
// so "cannot open boom" also shows that an opener is passed the library's name.
TEST(LuaHostCreation, TheFirstLibraryThatFailsStopsTheOpening) {
  const zuxlatorlua::Library libraries[] = {
      {"", luaopen_base},
      {"boom", [](lua_State* L) { return luaL_error(L, "cannot open %s", lua_tostring(L, 1)); }},
      {"later", [](lua_State*) { return ++openedAfterFailure, 0; }},
  };
  zuxlatorlua::StateRecipe recipe;
  recipe.libraries = libraries;
  const std::string context = failedCreation(recipe, zuxlatorlua::kSettingsJson, -52003);
  EXPECT_EQ(context,
            R"({"error_constant":"zuapalerr_softwareFaultAPALInternalUseOnly","file":"zuxlatorlua\\zuxlatorlua",)"
            R"("line":311,"component":"zuVarnok","internal_error":{"api":"lua","code":2,"string":"cannot open boom"},)"
            R"("zuxlatorlua_debug":{"debug":"failed to load lua lib","lib":"boom"}})");
  EXPECT_EQ(openedAfterFailure, 0);
}

// Each module that does not compile is reported on stderr, while the context carries the message
// of worse.luac, the last to fail; good.lua after it does not undo the failure. ignored.txt holds
// the same broken text, so its absence from stderr shows that it was not compiled.
TEST(LuaHostCreation, AModuleThatDoesNotCompileFailsAfterTheOthersAreTried) {
  const std::string bad = "x = = 1";
  const std::string good = "return 1";
  const zuxlatorlua::EmbeddedModule modules[] = {
      {"bad.lua", reinterpret_cast<const unsigned char*>(bad.data()), bad.size()},
      {"ignored.txt", reinterpret_cast<const unsigned char*>(bad.data()), bad.size()},
      {"worse.luac", reinterpret_cast<const unsigned char*>(bad.data()), bad.size()},
      {"good.lua", reinterpret_cast<const unsigned char*>(good.data()), good.size()},
  };
  zuxlatorlua::StateRecipe recipe;
  recipe.modules = modules;
  testing::internal::CaptureStderr();
  const std::string context = failedCreation(recipe, zuxlatorlua::kSettingsJson, -52003);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("ERROR: Failed to load \"bad.lua\": [string \"bad.lua\"]:1:"), std::string::npos) << err;
  EXPECT_NE(err.find("ERROR: Failed to load \"worse.luac\""), std::string::npos) << err;
  EXPECT_EQ(err.find("ignored.txt"), std::string::npos) << err;
  EXPECT_NE(context.find(R"("line":326,)"), std::string::npos) << context;
  EXPECT_NE(context.find(R"("internal_error":{"api":"lua","code":1,"string":"[string \"worse.luac\"]:1:)"),
            std::string::npos)
      << context;
  EXPECT_NE(context.find(R"("zuxlatorlua_debug":{"debug":"failed to add embedded modules to preload table"}})"),
            std::string::npos)
      << context;
}

TEST(LuaHostCreation, ASetupThatFailsNamesTheTranslatorAndItsSettings) {
  const struct {
    const char* info;
    const char* message;
  } cases[] = {
      {"not json", "Expected value but found invalid token"},
      {R"({"zuxlatorlua_xlator":"nosuch"})", "module 'nosuch' not found"},
  };
  for (const auto& c : cases) {
    const std::string context = failedCreation({}, c.info, -52003);
    EXPECT_NE(context.find(R"("line":362,)"), std::string::npos) << context;
    EXPECT_NE(context.find(R"("internal_error":{"api":"lua","code":2,"string":")"), std::string::npos) << context;
    EXPECT_NE(context.find(c.message), std::string::npos) << context;
    // The settings appear as a quoted JSON string, not as a nested object, since they need not be
    // JSON at all, as in the first row; quote also escapes the quotation marks inside the second.
    EXPECT_NE(context.find(R"("zuxlatorlua_debug":{"debug":"lua setupEnv failed","name":"mxlator_zuVarnok","registrationInfo":)" +
                           zuerr::ContextWriter::quote(c.info) + "}}"),
              std::string::npos)
        << context;
  }
}

// The name and settings are good ones, so the null result comes from the status alone. Its code
// stays -1 and no context is attached, which keeps the earlier error as the one reported.
TEST(LuaHostCreation, AStatusHoldingAnErrorCreatesNothing) {
  zuerr::Status status(-1);
  EXPECT_EQ(zuxlatorlua::createScriptedXlator("mxlator_zuVarnok", zuxlatorlua::kSettingsJson, &status), nullptr);
  EXPECT_EQ(status.code, -1);
  EXPECT_EQ(status.context, nullptr);
}

}  // namespace

namespace {

TEST(LuaHostRegistration, TheScriptedTranslatorIsTheFirstLocalOneWithItsSettings) {
  const zuxlator::LocalXlatorRegistration* first = zuxlator::firstLocalXlatorRegistration();
  ASSERT_NE(first, nullptr);
  EXPECT_STREQ(first->name, "mxlator_zuVarnok");
  EXPECT_STREQ(first->registrationInfo, zuxlatorlua::kSettingsJson);
  // createScriptedXlator can also be called with a recipe; the cast picks the overload that has
  // CreateXlatorFn's signature.
  EXPECT_EQ(first->create, static_cast<zuxlator::CreateXlatorFn>(&zuxlatorlua::createScriptedXlator));
}

}  // namespace
