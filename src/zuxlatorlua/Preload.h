// SPDX-License-Identifier: MIT
#pragma once
// Puts the embedded script modules into package.preload: the library's own
// (compiled and checked at build time) as loaders that load a module when a
// script first requires it, others compiled at once.
#include <span>
#include <string>
#include <string_view>

#include "zuxlatorlua/EmbeddedModules.h"

struct lua_State;

namespace zuxlatorlua {

// The package.preload key of a stored name ("mxlator.lua" gives
// "mxlator"), or "" when the name ends neither in ".lua" nor ".luac".
std::string_view preloadKey(std::string_view storedName);

// Registers every module with a ".lua"/".luac" name, in order. A module
// that does not compile is reported on stderr and skipped; the result is
// the last compiler message, empty when all compile.
std::string registerEmbeddedModules(lua_State* L, std::span<const EmbeddedModule> modules);

}  // namespace zuxlatorlua
