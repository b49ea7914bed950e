// SPDX-License-Identifier: MIT
#pragma once
// The scripted translator: an Xlator whose private data is one Lua state,
// built fresh for every translator session.
#include <span>

#include "zuerr/Status.h"
#include "zuxlator/Xlator.h"
#include "zuxlatorlua/EmbeddedModules.h"
#include "zuxlatorlua/Libraries.h"

struct lua_State;

namespace zuxlatorlua {

struct ScriptedXlator {
  zuxlator::Xlator head;
  lua_State* L = nullptr;
};

// What a state is built from; the library uses the standard recipe.
struct StateRecipe {
  // Memory of the state; null for an arena of its own (StateArena).
  void* (*allocate)(void* ud, void* ptr, size_t oldSize, size_t newSize) = nullptr;
  std::span<const Library> libraries = standardLibraries();
  std::span<const EmbeddedModule> modules = embeddedModules();
};

// The registered create function of "mxlator_zuVarnok".
zuxlator::Xlator* createScriptedXlator(const char* name, const char* registrationInfo,
                                       zuerr::Status* status);
zuxlator::Xlator* createScriptedXlator(const char* name, const char* registrationInfo,
                                       const StateRecipe& recipe, zuerr::Status* status);

}  // namespace zuxlatorlua
