// SPDX-License-Identifier: MIT
#include "session/DeviceFactory.h"

#include <charconv>
#include <string>

#include "session/DeviceRecord.h"

namespace zuvarnok {

// Appends the next record, its channel text taken from the counter: at 3 the channel is "3" and
// the counter becomes 4.
DeviceRecord& DeviceFactory::appendRecord(uint32_t& counter) {
  // The index as "%d" writes it.
  char channel[16];
  // An int needs at most 11 characters, so the buffer suffices.
  const std::to_chars_result written = std::to_chars(channel, channel + sizeof channel, static_cast<int>(counter));
  ++counter;
  context_.devices.push_back(
      std::make_unique<DeviceRecord>(std::string(channel, written.ptr), context_.registry));
  return *context_.devices.back();
}

}  // namespace zuvarnok
