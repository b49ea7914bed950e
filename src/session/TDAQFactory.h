// SPDX-License-Identifier: MIT
#pragma once
// Traditional data-acquisition devices that the configuration query
// library reports and a traditional DAQ registration section lists for
// the session's driver. Fills first, so its devices get the lowest indices.
#include <cstdint>
#include <optional>

#include "session/DeviceFactory.h"
#include "zuicfq32.h"

namespace zuvarnok {

class TDAQFactory final : public DeviceFactory {
 public:
  explicit TDAQFactory(const FactoryContext& context) : DeviceFactory(context) {}

  // Fails with -50300 when the library refuses a device; a missing library
  // or configuration lists nothing.
  void fill(uint32_t& counter) override;
  // Whether this session's view is still what the library reads; a
  // session that never asked the library is always current.
  bool isConfigurationCurrent() override { return isCurrent(view_); }
  // The configuration this factory listed, and whether such a view is
  // current (also once its session is gone).
  std::optional<CfqHandle> view() const { return view_; }
  static bool isCurrent(std::optional<CfqHandle> view);

 private:
  void addTDAQDevices(uint32_t& counter, CfqHandle device, CfqHandle object, uint32_t productType);

  // The configuration this session listed (0 when the library had none).
  std::optional<CfqHandle> view_;
};

}  // namespace zuvarnok
