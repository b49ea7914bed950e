// SPDX-License-Identifier: MIT
#include "HardwareExpert.h"

#include "HardwareDescription.h"
#include "HardwareScan.h"
#include "HardwareSettings.h"

namespace zusys {

std::vector<std::shared_ptr<const DeviceDescription>> loadHardwareDevices(
    const std::filesystem::path& root) {
  const auto settings = loadHardwareSettings(root);
  if (!settings) return {};
  return describeHardware(scanHardware(settings->config), *settings);
}

}  // namespace zusys
