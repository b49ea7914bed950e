// SPDX-License-Identifier: MIT
#pragma once
// The notification handler the framework manager registers with the
// system configuration service: each change notification counts in the
// manager's change count.
#include <cstdint>

#include "zuslid/ComObjectRoot.h"
#include "zusysapi.h"

namespace zuslid {

class SysAPIFrameworkMgr;

class SysapiCallBack : public CZUComObjectRootEx<CZUComMultiThreadModelNoCS>,
                       public ImxSysNotificationHandler {
 public:
  // The arguments are ignored: any change makes older views stale.
  ZuSysResult onConfigurationChanged(uint32_t change, uint32_t sequence,
                                     uint32_t reserved) override;
  virtual ~SysapiCallBack() = default;
  // The manager whose change count the notifications go to; set before
  // the handler is registered.
  void reportTo(SysAPIFrameworkMgr& manager) { manager_ = &manager; }
  virtual ZuSysResult onPropertyChanged(uint32_t, uint32_t) { return kZuSysOk; }

 protected:
  // This object for the IUnknown and the handler identifiers, else null.
  void* internalQueryInterface(const ZuSysGuid& iid);

 private:
  SysAPIFrameworkMgr* manager_ = nullptr;
};

using SysapiCallBackObject = CZUComObject<SysapiCallBack>;

}  // namespace zuslid
