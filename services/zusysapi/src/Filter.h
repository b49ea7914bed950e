// SPDX-License-Identifier: MIT
// The search filter handed out by createFilter.
// Threads: setFilterProperty and conditions may run at once on any threads.
#pragma once

#include <map>
#include <mutex>

#include "ComObject.h"
#include "descriptions/DeviceDescription.h"

namespace zusys {

class Filter final : public ComObject<ImxSysFilter> {
public:
  using Conditions = std::map<uint32_t, uint32_t>;

  Filter() = default;
  ZuSysResult setFilterProperty(uint32_t property, uint32_t value) override;

  Conditions conditions() const;
  // Every condition names a numeric property the device has with that
  // value (as a 32-bit pattern); one that fails to read does not match.
  static bool matches(const Conditions& conditions, const DeviceDescription& device);

private:
  mutable std::mutex mutex_;
  Conditions conditions_;
};

}  // namespace zusys
