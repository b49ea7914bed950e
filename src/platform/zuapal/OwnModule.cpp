// SPDX-License-Identifier: MIT
#include "platform/zuapal/OwnModule.h"

#include "platform/zuapal/CheckedTStatus.h"
#include "platform/zuapal/tLibrary.h"
#include "platform/zudynlib/ModulePath.h"

namespace nZUVARNOK100::nZUAPAL000 {

const char* ownModuleName = zudynlib::kOwnModuleName;

void loadOwnModule() {
  CheckedTStatus status;
  // Every load adds a reference that is never given back.
  tLibrary library;
  library.load(ownModuleName, status);
}

}  // namespace nZUVARNOK100::nZUAPAL000
