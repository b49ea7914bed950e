// SPDX-License-Identifier: MIT
// One simulated device, as its description file declares it.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>

#include "KeyValueText.h"
#include "zusysapi.h"

namespace zusys {

using PropertyValue = std::variant<int32_t, uint32_t, ZuSysGuid, std::u16string>;

struct PropertySetting {
  ZuSysResult failure = kZuSysOk;  // non-zero: every read returns it
  PropertyValue value;
};

struct DeviceDescription {
  std::string expert;
  std::map<uint32_t, PropertySetting> properties;

  const PropertySetting* find(uint32_t id) const;
};

// Either the device or what is wrong with the text.
std::variant<DeviceDescription, TextProblem> parseDeviceDescription(std::string_view text);

}  // namespace zusys
