// SPDX-License-Identifier: MIT
// One simulated device, as its description file declares it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "KeyValueText.h"
#include "zusysapi.h"

namespace zusys {

using PropertyValue = std::variant<int32_t, uint32_t, ZuSysGuid, std::u16string>;

struct PropertySetting {
  ZuSysResult failure = kZuSysOk;  // non-zero: every read returns it
  PropertyValue value;
};

// The settings by property id, in id order, in one block: a device has a
// dozen, read by id at each open, where a tree costs a node each.
class PropertyMap {
public:
  using value_type = std::pair<uint32_t, PropertySetting>;
  using const_iterator = std::vector<value_type>::const_iterator;

  const_iterator begin() const { return entries_.begin(); }
  const_iterator end() const { return entries_.end(); }
  size_t size() const { return entries_.size(); }
  void reserve(size_t count) { entries_.reserve(count); }

  const PropertySetting* find(uint32_t id) const;
  // As std::map's: a setting already there for the id is kept. Ids given
  // in order are appended.
  void emplace(uint32_t id, PropertySetting setting);
  PropertySetting& operator[](uint32_t id);

private:
  std::vector<value_type>::iterator lowerBound(uint32_t id);

  std::vector<value_type> entries_;
};

struct DeviceDescription {
  std::string expert;
  PropertyMap properties;

  const PropertySetting* find(uint32_t id) const;
};

// Either the device or what is wrong with the text.
std::variant<DeviceDescription, TextProblem> parseDeviceDescription(std::string_view text);

}  // namespace zusys
