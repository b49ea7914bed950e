// SPDX-License-Identifier: MIT
#include "zuxlatorlua/ScriptedXlator.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include <lua.hpp>

#include "zuerr/Codes.h"
#include "zuxlatorlua/LuaFailure.h"
#include "zuxlatorlua/Preload.h"
#include "zuxlatorlua/ProtectedCall.h"
#include "zuxlatorlua/ScriptUtils.h"
#include "zuxlatorlua/StateArena.h"

namespace zuxlatorlua {

namespace {

using zuxlator::DescAllocator;
using zuxlator::Xlator;

struct SetupRequest {
  const char* name;
  const char* registrationInfo;
};

struct StaticRequest {
  int32_t code;
  int language;
  int ade;
  DescAllocator alloc;
  void* allocCtx;
  zuerr::Status* status;
  char* result;
};

struct DynamicRequest {
  const char* contextJson;
  int language;
  int ade;
  const char* format;
  DescAllocator alloc;
  void* allocCtx;
  zuerr::Status* status;
  char* result;
};

constexpr int kCollectorPause = 2000;

int collectNow(lua_State* L) {
  lua_gc(L, LUA_GCCOLLECT, 0);
  return 0;
}

int panic(lua_State* L) {
  std::fprintf(stderr, "PANIC: unprotected error in call to Lua API (%s)\n", lua_tostring(L, -1));
  return 0;
}

lua_State* newState(const StateRecipe& recipe) {
  if (recipe.allocate != nullptr) {
    lua_State* L = lua_newstate(recipe.allocate, nullptr);
    if (L != nullptr) lua_atpanic(L, panic);
    return L;
  }
  auto* arena = new (std::nothrow) StateArena;
  if (arena == nullptr) return nullptr;
  lua_State* L = lua_newstate(&StateArena::allocate, arena);
  if (L == nullptr) {
    delete arena;
    return nullptr;
  }
  lua_atpanic(L, panic);
  // The arena reuses no freed block and gives everything back at close, so
  // collecting in a request only costs time. The collector waits until the
  // state holds twenty times what its last cycle left (instead of twice),
  // and that cycle is made now, while the state is nearly empty and cheap
  // to walk: a request's libraries and modules stay below the mark, a
  // script that makes garbage without end is still collected.
  lua_gc(L, LUA_GCSETPAUSE, kCollectorPause);
  if (lua_cpcall(L, collectNow, nullptr) != 0) lua_pop(L, 1);  // out of memory: the next step reports it
  return L;
}

// Closes the state, and then its arena when it has one. A state on an
// arena that no finalizer could notice closing is just given back: the
// arena holds all of its memory, and freeing every object one by one first
// would only cost time.
void closeState(lua_State* L) {
  void* arena = nullptr;
  const lua_Alloc allocate = lua_getallocf(L, &arena);
  if (allocate != &StateArena::allocate) {
    lua_close(L);
    return;
  }
  if (mayRunFinalizers(L)) lua_close(L);
  delete static_cast<StateArena*>(arena);
}

int runSetup(lua_State* L) {
  const auto* request = static_cast<const SetupRequest*>(lua_touserdata(L, 1));
  lua_getglobal(L, "require");
  lua_pushstring(L, "zuxlatorlua");
  lua_call(L, 1, 0);
  lua_getglobal(L, "zuxlatorlua_setupEnv");
  lua_pushstring(L, request->name);
  lua_pushstring(L, request->registrationInfo);
  lua_call(L, 2, 0);
  lua_register(L, "zumxl_unmapErrorCode", unmapErrorCode);
  return 0;
}

struct PreloadRequest {
  std::span<const EmbeddedModule> modules;
  std::string compileError;
  bool outOfMemory = false;
};

int runPreload(lua_State* L) {
  auto* request = static_cast<PreloadRequest*>(lua_touserdata(L, 1));
  try {
    request->compileError = registerEmbeddedModules(L, request->modules);
  } catch (const std::bad_alloc&) {
    request->outOfMemory = true;
  }
  return 0;
}

// Pushes the named function of the translation module.
void pushXlatorFunction(lua_State* L, const char* function) {
  lua_getglobal(L, "zuxlatorlua_xlator");
  lua_getfield(L, -1, function);
  lua_remove(L, -2);
}

// The result on top as text (a number converted, anything else empty),
// copied into a block from the request's allocator.
template <class Request>
void copyResult(lua_State* L, Request& request) {
  size_t length = 0;
  const char* text = lua_tolstring(L, -1, &length);
  if (text == nullptr) length = 0;
  char* block = static_cast<char*>(
      request.alloc(nullptr, static_cast<uint32_t>(length + 1), request.allocCtx, request.status));
  request.result = block;
  if (block != nullptr && !request.status->isError()) {
    if (length > 0) std::memcpy(block, text, length);
    block[length] = '\0';
  }
}

int runStaticDesc(lua_State* L) {
  auto* request = static_cast<StaticRequest*>(lua_touserdata(L, 1));
  pushXlatorFunction(L, "getStaticDesc");
  lua_pushinteger(L, request->code);
  lua_pushinteger(L, request->language);
  lua_pushinteger(L, request->ade);
  callWithHandler(L, 3, 1);
  copyResult(L, *request);
  return 0;
}

int runDynamicDesc(lua_State* L) {
  auto* request = static_cast<DynamicRequest*>(lua_touserdata(L, 1));
  pushXlatorFunction(L, "getDynamicDesc");
  lua_pushstring(L, request->contextJson);
  lua_pushinteger(L, request->language);
  lua_pushinteger(L, request->ade);
  lua_pushstring(L, request->format);
  callWithHandler(L, 4, 1);
  if (lua_isnumber(L, -1)) {
    // The script answers with a status code instead of a description.
    const auto code = static_cast<int32_t>(lua_tointeger(L, -1));
    if (code != 0) {
      LuaFailure(code, "(int32_t)lua_tointeger(L, -1)", 514)
          .debug("debug", "failed to get dynamic desc")
          .recordInto(*request->status);
    }
    return 0;
  }
  copyResult(L, *request);
  return 0;
}

void destroy(Xlator* xlator) {
  auto* scripted = reinterpret_cast<ScriptedXlator*>(xlator);
  if (scripted == nullptr) return;
  if (scripted->L != nullptr) closeState(scripted->L);
  delete scripted;
}

// Runs a request function on the state in a protected call; a script
// failure records -52003 with the interpreter's error.
void runRequest(lua_State* L, lua_CFunction run, void* request, int line, const char* what,
                zuerr::Status& status) {
  const int rc = lua_cpcall(L, run, request);
  if (rc != 0) {
    LuaFailure(zuerr::codes::kSoftwareFault, kSoftwareFaultConstant, line)
        .luaError(L, rc)
        .debug("debug", what)
        .recordInto(status);
    lua_pop(L, 1);
  }
}

lua_State* stateOf(Xlator* xlator) { return reinterpret_cast<ScriptedXlator*>(xlator)->L; }

char* getStaticDesc(Xlator* xlator, int32_t code, uint32_t langAde, DescAllocator alloc,
                    void* allocCtx, zuerr::Status* status) {
  if (status->isError()) return nullptr;
  StaticRequest request{code,  static_cast<int>(zuxlator::languageOf(langAde)),
                        static_cast<int>(zuxlator::adeOf(langAde)),
                        alloc, allocCtx, status, nullptr};
  runRequest(stateOf(xlator), runStaticDesc, &request, 471, "failed to get static desc", *status);
  return request.result;
}

char* getDynamicDesc(Xlator* xlator, const char* contextJson, uint32_t langAde, const char* format,
                     DescAllocator alloc, void* allocCtx, zuerr::Status* status) {
  if (status->isError()) return nullptr;
  DynamicRequest request{contextJson, static_cast<int>(zuxlator::languageOf(langAde)),
                         static_cast<int>(zuxlator::adeOf(langAde)),
                         format, alloc, allocCtx, status, nullptr};
  runRequest(stateOf(xlator), runDynamicDesc, &request, 537, "failed to get dynamic desc", *status);
  return request.result;
}

// Builds the state: libraries, embedded modules, set-up. Records the first
// failure and leaves the state for the caller to close.
bool buildState(lua_State* L, const char* name, const char* registrationInfo,
                const StateRecipe& recipe, zuerr::Status& status) {
  if (!openLibraries(L, recipe.libraries, status)) return false;
  // Every step that may raise a Lua error runs protected: Lua ends the
  // process on an error outside a protected call, and running out of
  // memory is one.
  PreloadRequest preload{recipe.modules, {}, false};
  const int preloaded = lua_cpcall(L, runPreload, &preload);
  if (preloaded != 0 || preload.outOfMemory) {
    LuaFailure failure(preloaded != 0 ? zuerr::codes::kSoftwareFault : zuerr::codes::kMemoryFull,
                       preloaded != 0 ? kSoftwareFaultConstant : "zuapalerr_memoryFull", 326);
    if (preloaded != 0) failure.luaError(L, preloaded);
    failure.debug("debug", "failed to add embedded modules to preload table").recordInto(status);
    if (preloaded != 0) lua_pop(L, 1);
    return false;
  }
  if (!preload.compileError.empty()) {
    LuaFailure(zuerr::codes::kSoftwareFault, kSoftwareFaultConstant, 326)
        .luaError(1, preload.compileError)
        .debug("debug", "failed to add embedded modules to preload table")
        .recordInto(status);
    return false;
  }
  SetupRequest setup{name, registrationInfo};
  const int rc = lua_cpcall(L, runSetup, &setup);
  if (rc != 0) {
    LuaFailure(zuerr::codes::kSoftwareFault, kSoftwareFaultConstant, 362)
        .luaError(L, rc)
        .debug("debug", "lua setupEnv failed")
        .debug("name", name != nullptr ? name : "")
        .debug("registrationInfo", registrationInfo != nullptr ? registrationInfo : "")
        .recordInto(status);
    lua_pop(L, 1);
    return false;
  }
  return true;
}

}  // namespace

Xlator* createScriptedXlator(const char* name, const char* registrationInfo,
                             zuerr::Status* status) {
  return createScriptedXlator(name, registrationInfo, StateRecipe{}, status);
}

Xlator* createScriptedXlator(const char* name, const char* registrationInfo,
                             const StateRecipe& recipe, zuerr::Status* status) {
  if (status->isError()) return nullptr;
  auto* scripted = new (std::nothrow) ScriptedXlator{
      {zuxlator::kXlatorHeadSize, destroy, getStaticDesc, getDynamicDesc}, nullptr};
  if (scripted == nullptr) {
    LuaFailure(zuerr::codes::kMemoryFull, "zuapalerr_memoryFull", 261)
        .debug("debug", "failed to allocate the translator")
        .recordInto(*status);
    return nullptr;
  }
  lua_State* L = newState(recipe);
  if (L == nullptr) {
    LuaFailure(zuerr::codes::kMemoryFull, "zuapalerr_memoryFull", 261)
        .debug("debug", "failed to create lua state")
        .recordInto(*status);
    delete scripted;
    return nullptr;
  }
  if (!buildState(L, name, registrationInfo, recipe, *status)) {
    closeState(L);
    delete scripted;
    return nullptr;
  }
  scripted->L = L;
  return &scripted->head;
}

}  // namespace zuxlatorlua
