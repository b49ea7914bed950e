// SPDX-License-Identifier: MIT
#include "Filter.h"

#include "PropertyTable.h"

namespace zusys {

// Collects the wanted values of numeric properties and tests devices against them. Conditions are
// keyed by property id, so setting one again replaces its value. A search copies them under the
// lock and then matches each device against the copy without locking.
ZuSysResult Filter::setFilterProperty(uint32_t property, uint32_t value) {
  const PropertyInfo* info = findPropertyById(property);
  if (info == nullptr || (info->kind != PropertyKind::Int32 && info->kind != PropertyKind::UInt32))
    return kZuSysInvalidArgument;
  std::lock_guard lock(mutex_);
  conditions_[property] = value;
  return kZuSysOk;
}

Filter::Conditions Filter::conditions() const {
  std::lock_guard lock(mutex_);
  return conditions_;
}

bool Filter::matches(const Conditions& conditions, const DeviceDescription& device) {
  for (const auto& [property, wanted] : conditions) {
    const PropertySetting* setting = device.find(property);
    if (setting == nullptr || setting->failure != kZuSysOk) return false;
    if (const auto* u = std::get_if<uint32_t>(&setting->value)) {
      if (*u != wanted) return false;
    } else if (const auto* i = std::get_if<int32_t>(&setting->value)) {
      // The cast keeps the bits: a property of -1 matches a wanted 0xFFFFFFFF.
      if (static_cast<uint32_t>(*i) != wanted) return false;
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace zusys
