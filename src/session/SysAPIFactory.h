// SPDX-License-Identifier: MIT
#pragma once
// The devices that the system configuration service knows and that a
// registration file lists for the session's driver.
#include <cstdint>
#include <string>

#include "session/DeviceFactory.h"
#include "zusysapi.h"

namespace zuvarnok {

class SysAPIFactory final : public DeviceFactory {
 public:
  // Makes sure the process's framework exists; the walk takes the
  // service's expert list as its search scope.
  explicit SysAPIFactory(const FactoryContext& context);
  void fill(uint32_t& counter) override;
  // False once the service notified a change after this factory's view.
  bool isConfigurationCurrent() override { return isCurrent(viewStamp_); }
  // The change notifications this factory's view includes, and whether a
  // view of that stamp is current (also once its session is gone).
  int64_t viewStamp() const { return viewStamp_; }
  static bool isCurrent(int64_t viewStamp);
  // The same for a view the library keeps for itself: it does not make the
  // service start watching (SysAPIFrameworkMgr::isKeptViewCurrent).
  static bool isKeptViewCurrent(int64_t viewStamp);

 private:
  void refreshExperts();
  // The walk's result: 0, 1 (nothing more) or the service's failure.
  ZuSysResult walk(ImxSysFramework& framework, uint32_t& counter);
  void addResourceDevices(uint32_t& counter, ImxSysResource& resource, uint32_t productNumber);
  void fillDevice(DeviceRecord& device, ImxSysResource& resource);

  // The change notifications this factory's view already includes.
  int64_t viewStamp_ = 0;
  std::u16string experts_;
};

}  // namespace zuvarnok
