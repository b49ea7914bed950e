// SPDX-License-Identifier: MIT
#pragma once
// The libraries of every script state, each set up in its own protected
// call so that the first failure names its library. A library the
// translation scripts do not use is opened on demand: when a script first
// reads its global or requires it.
#include <span>

#include "zuerr/Status.h"

struct lua_State;

namespace zuxlatorlua {

struct Library {
  const char* name;  // "" for the base library
  int (*open)(lua_State* L);
  bool onDemand = false;  // needs the package library opened before it
};

// base, package, table, io, os, string, math, debug, lfs, stdint, cjson
// and zuxlatorluautils; table, io, os, math, debug, lfs and stdint on
// demand.
std::span<const Library> standardLibraries();

// Opens the libraries in order (or readies them to open on demand); the
// first failure records -52003 "failed to load lua lib" and stops. True
// when all opened.
bool openLibraries(lua_State* L, std::span<const Library> libraries, zuerr::Status& status);

// Whether closing the state could run a finalizer (a __gc of a userdata,
// the library's or a script's). Without one, closing it only frees its
// memory. True when it cannot tell.
bool mayRunFinalizers(lua_State* L);

}  // namespace zuxlatorlua
