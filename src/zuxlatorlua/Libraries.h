// SPDX-License-Identifier: MIT
#pragma once
// The libraries opened into every script state, each in its own protected
// call so that the first failure names its library.
#include <span>

#include "zuerr/Status.h"

struct lua_State;

namespace zuxlatorlua {

struct Library {
  const char* name;  // "" for the base library
  int (*open)(lua_State* L);
};

// base, package, table, io, os, string, math, debug, lfs, stdint, cjson
// and zuxlatorluautils.
std::span<const Library> standardLibraries();

// Opens the libraries in order; the first failure records -52003 "failed
// to load lua lib" and stops. True when all opened.
bool openLibraries(lua_State* L, std::span<const Library> libraries, zuerr::Status& status);

}  // namespace zuxlatorlua
