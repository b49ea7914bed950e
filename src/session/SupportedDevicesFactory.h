// SPDX-License-Identifier: MIT
#pragma once
#include "session/DeviceFactory.h"

namespace zuvarnok {

// Every product the registration files register for the driver, installed
// or not; asks no hardware service.
class SupportedDevicesFactory final : public DeviceFactory {
 public:
  explicit SupportedDevicesFactory(const FactoryContext& context) : DeviceFactory(context) {}
  void fill(uint32_t& counter) override;
  // Registration files are read once per session, so nothing can change.
  bool isConfigurationCurrent() override { return true; }
};

}  // namespace zuvarnok
