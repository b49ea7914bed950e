// SPDX-License-Identifier: MIT
#include "session/DeviceFactory.h"

#include <cstdio>

#include "session/DeviceRecord.h"

namespace zuvarnok {

DeviceRecord& DeviceFactory::appendRecord(uint32_t& counter) {
  char channel[16];
  std::snprintf(channel, sizeof channel, "%d", static_cast<int>(counter));
  ++counter;
  context_.devices.push_back(std::make_unique<DeviceRecord>(channel, context_.registry));
  return *context_.devices.back();
}

}  // namespace zuvarnok
