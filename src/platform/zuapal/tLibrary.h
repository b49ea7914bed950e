#pragma once
// The platform layer's library object. It never unloads: a library loaded
// through it stays until the process ends.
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

 private:
  bool loaded_ = false;
  void* module_ = nullptr;
};

}  // namespace nZUVARNOK100::nZUAPAL000
