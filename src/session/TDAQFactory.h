#pragma once
// Traditional data-acquisition devices that the configuration query
// library reports and a traditional DAQ registration section lists for
// the session's driver. Fills first, so its devices get the lowest indices.
#include <cstdint>

#include "session/DeviceFactory.h"
#include "zuicfq32.h"

namespace zuvarnok {

class TDAQFactory final : public DeviceFactory {
 public:
  explicit TDAQFactory(const FactoryContext& context) : DeviceFactory(context) {}

  // Fails with -50300 when the library refuses a device; a missing library
  // or configuration lists nothing.
  void fill(uint32_t& counter) override;
  bool isConfigurationCurrent() override;

 private:
  void addTDAQDevices(uint32_t& counter, CfqHandle device, CfqHandle object, uint32_t productType);
};

}  // namespace zuvarnok
