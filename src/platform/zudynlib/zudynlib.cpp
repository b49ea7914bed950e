// SPDX-License-Identifier: MIT
#include "platform/zudynlib/zudynlib.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/zudynlib/ModulePath.h"
#include "zuerr/Codes.h"
#include "zuerr/Failure.h"

namespace {

// Loads shared libraries, looks up their symbols and unloads them, turning failures to load or
// find into an error in the caller's status. Load and lookup return null at once if that status
// already holds an error. Otherwise a failure is recorded with the name asked for, an error number
// and the loader's text. Unload reports only through its result.
constexpr const char* kSource = "zudynlib/zudynlib";
constexpr size_t kMaxErrorText = 255;

// The loader's own account of the failure beside errno.
void addInternalError(zuerr::ContextWriter& top, int error, std::string_view text) {
  std::string message(text);
  if (message.size() > kMaxErrorText) message.resize(kMaxErrorText);
  top.beginObject("internal_error");
  top.addText("api", "errno");
  top.addSigned("code", error);
  top.addText("string", message);
  top.end();
}

// The loader does not always leave errno behind; name the likely cause.
int loadErrorNumber(int error, const char* path) {
  if (error != 0) return error;
  const std::string file = zudynlib::mappedModuleFile(path);
  // A bare name was left to the loader's search, so there is no single file to test and it counts
  // as not found.
  if (file.find('/') == std::string::npos) return ENOENT;
  // An unreadable path yields access's own errno, such as EACCES; a readable file that still
  // failed to load is reported as ENOEXEC.
  return ::access(file.c_str(), R_OK) != 0 ? errno : ENOEXEC;
}

}  // namespace

zudynlib_module zudynlib_load(const char* path, zuerr::Status& status) {
  if (status.isError()) return nullptr;
  std::string text;
  void* module = zudynlib::openModule(path, &text);
  if (module != nullptr) return module;
  // Read errno before building the failure, whose calls may overwrite it.
  const int error = loadErrorNumber(errno, path);
  zuerr::Failure failure(zuerr::codes::kInvalidParameter, "zuapalerr_invalidParameter",
                         {kSource, 46}, nullptr);
  zuerr::ContextWriter top = failure.top();
  top.beginObject("zudynlib_debug");
  top.addText("debug", "failed to zudynlib_load library");
  // A name that is a path names the file this machine looked for.
  const std::string file = zudynlib::mappedModuleFile(path);
  const bool named = file.find('/') != std::string::npos;
  top.addText("path", named ? file : std::string(path != nullptr ? path : ""));
  top.end();
  addInternalError(top, error, text);
  failure.recordInto(status);
  return nullptr;
}

void* zudynlib_symbol(zudynlib_module module, const char* name, zuerr::Status& status) {
  if (status.isError()) return nullptr;
  ::dlerror();
  errno = 0;
  // glibc's dlsym takes a null handle as the global scope, so a null module is kept from it and
  // ends as ENOENT with empty text.
  void* address = module != nullptr && name != nullptr ? ::dlsym(module, name) : nullptr;
  if (address != nullptr) return address;
  const int error = errno != 0 ? errno : ENOENT;
  const char* loaderText = ::dlerror();
  const std::string text = loaderText != nullptr ? loaderText : "";
  zuerr::Failure failure(zuerr::codes::kInvalidParameter, "zuapalerr_invalidParameter",
                         {kSource, 70}, nullptr);
  zuerr::ContextWriter top = failure.top();
  top.beginObject("zudynlib_debug");
  top.addText("zudynlib_symbol", name != nullptr ? name : "");
  top.end();
  addInternalError(top, error, text);
  failure.recordInto(status);
  return nullptr;
}

bool zudynlib_unload(zudynlib_module module) {
  // dlclose returns 0 on success and drops one reference; the library stays loaded while others
  // remain.
  return module != nullptr && ::dlclose(module) == 0;
}
