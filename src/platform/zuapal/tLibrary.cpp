// SPDX-License-Identifier: MIT
#include "platform/zuapal/tLibrary.h"

#include <dlfcn.h>

#include "platform/zudynlib/ModulePath.h"
#include "zuerr/Codes.h"
#include "zuerr/Failure.h"

namespace nZUVARNOK100::nZUAPAL000 {

namespace {

// Opens a library by name and looks up its symbols, reporting failures through the caller's
// tStatus. A status that already holds an error makes both methods do nothing useful, so calls can
// be chained and checked once.
constexpr const char* kSource = "zuapal/quarks/library";

}  // namespace

void tLibrary::load(const char* name, tStatus& status) {
  // Cleared before the status test, so a call with a failed status also ends an earlier load's
  // validity for getSymbol.
  loaded_ = false;
  if (status.isError()) return;
  loaderMessage_.clear();
  module_ = zudynlib::openModule(name, &loaderMessage_);
  if (module_ == nullptr) {
    triedFile_ = zudynlib::mappedModuleFile(name);
    setCode(status, zuerr::codes::kInvalidParameter, zuerr::kComponent, kSource, 24);
  }
  // A positive code held from before is no error and still counts as loaded.
  loaded_ = status.code >= 0;
}

void* tLibrary::getSymbol(const char* name, tStatus& status) {
  if (status.isError()) return nullptr;
  if (!loaded_) {
    setCode(status, zuerr::codes::kInvalidParameter, zuerr::kComponent, kSource, 32);
    return nullptr;
  }
  // A null name skips dlsym and is reported like a missing symbol.
  void* address = name != nullptr ? ::dlsym(module_, name) : nullptr;
  if (address == nullptr) {
    setCode(status, zuerr::codes::kInvalidParameter, zuerr::kComponent, kSource, 37);
  }
  return address;
}

}  // namespace nZUVARNOK100::nZUAPAL000
