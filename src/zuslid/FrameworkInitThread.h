// SPDX-License-Identifier: MIT
#pragma once
// The body of the framework initialisation thread: instantiates the
// service's framework and registers the notification handler, holding the
// manager's lock for the whole run.
#include <cstdint>
#include <string>

#include "platform/zuapal/iThread.h"
#include "zuerr/Status.h"
#include "zuslid/SysapiCallBack.h"
#include "zusysapi.h"

namespace zuslid {

class SysAPIFrameworkMgr;

class FrameworkInitThread : public nZUVARNOK100::nZUAPAL000::iThread {
 public:
  FrameworkInitThread(SysAPIFrameworkMgr& manager, int64_t& viewStamp, ImxSysFramework*& framework,
                      zuerr::Status& initStatus, std::u16string experts);
  void run() override;

 private:
  void instantiate(int32_t& result, SysapiCallBackObject*& handler);
  void recordFailure(int32_t code, const char* errorConstant, int line);
  void recordCause(const zuerr::Status& cause);

  SysAPIFrameworkMgr& manager_;
  int64_t& viewStamp_;
  ImxSysFramework*& framework_;
  zuerr::Status& initStatus_;
  // A copy: the thread must not depend on how long the starter keeps its text.
  std::u16string experts_;
};

}  // namespace zuslid
