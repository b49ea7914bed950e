// SPDX-License-Identifier: MIT
#pragma once
// The platform layer's library object. It never unloads: a library loaded
// through it stays until the process ends.
#include <string>

#include "platform/zuapal/tStatus.h"

namespace nZUVARNOK100::nZUAPAL000 {

class tLibrary {
 public:
  // Names map as platform/zudynlib/ModulePath.h describes. -52005 on failure.
  void load(const char* name, tStatus& status);
  // -52005 before a successful load or for a name the library lacks.
  void* getSymbol(const char* name, tStatus& status);

  bool loaded() const { return loaded_; }
  void* module() const { return module_; }
  // After a failed load: the file tried and the loader's reason, which the
  // platform record cannot carry.
  const std::string& triedFile() const { return triedFile_; }
  const std::string& loaderMessage() const { return loaderMessage_; }

 private:
  bool loaded_ = false;
  void* module_ = nullptr;
  std::string triedFile_;
  std::string loaderMessage_;
};

}  // namespace nZUVARNOK100::nZUAPAL000
