// SPDX-License-Identifier: MIT
#include "zuslid/SysapiCallBack.h"

#include "zuslid/SysAPIFrameworkMgr.h"

namespace zuslid {

// Passes each configuration notification on to the manager set through reportTo and answers
// kZuSysOk even while none is set; identifier queries yield the handler interface or null.
ZuSysResult SysapiCallBack::onConfigurationChanged(uint32_t, uint32_t, uint32_t) {
  if (manager_ != nullptr) manager_->recordConfigurationChange();
  return kZuSysOk;
}

void* SysapiCallBack::internalQueryInterface(const ZuSysGuid& iid) {
  if (iid == ImxSysUnknown::kIid || iid == ImxSysNotificationHandler::kIid) {
    // Cast before it becomes void*, since the handler base need not lie at the object's start.
    return static_cast<ImxSysNotificationHandler*>(this);
  }
  return nullptr;
}

}  // namespace zuslid
