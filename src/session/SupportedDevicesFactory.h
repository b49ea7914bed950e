#pragma once
#include "session/DeviceFactory.h"

namespace zuvarnok {

// Lists no devices yet.
class SupportedDevicesFactory final : public DeviceFactory {
 public:
  explicit SupportedDevicesFactory(const FactoryContext& context) : DeviceFactory(context) {}
  void fill(uint32_t& counter) override {}
  bool isConfigurationCurrent() override { return true; }
};

}  // namespace zuvarnok
