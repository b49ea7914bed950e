// SPDX-License-Identifier: MIT
#include "hardware/HardwareAddresses.h"

#include "diagnosis/RootLayout.h"
#include "zuvarnok/internal/Diagnosis.h"

namespace zucli {

namespace {

// Whether the device's location tells its address.
bool placed(const DeviceValues& device) {
  // A missing number counts as 0. Bus 3 is placed; bus, socket and function all 0 is not, and
  // neither is bus 256.
  const ViInt32 bus = device.bus.value_or(0);
  const bool located = bus != 0 || device.socket.value_or(0) != 0 || device.function.value_or(0) != 0;
  return located && bus >= 0 && bus < 256;
}

}  // namespace

void findHardwareAddresses(std::vector<DeviceValues>& devices) {
  std::vector<std::string> guids;
  guids.reserve(devices.size());
  // An empty string stands in for a placed device, so that guids and addresses keep the same
  // indexes as devices.
  for (const DeviceValues& device : devices) guids.push_back(placed(device) ? std::string() : device.guid);
  const auto addresses = zuvarnok::diagnosis::hardwareAddresses(rootDirectory(), guids);
  for (size_t i = 0; i < devices.size(); ++i) {
    if (addresses[i]) devices[i].hardwareAddress = addresses[i];
  }
}

}  // namespace zucli
