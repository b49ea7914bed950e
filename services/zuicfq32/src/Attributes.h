// SPDX-License-Identifier: MIT
// Which attribute identifier reads which setting, on a device or its object.
#pragma once

#include <cstdint>
#include <string>

#include "Configuration.h"
#include "zuicfq32.h"

namespace zuicfq {

enum class Holder { Device, Object };

// Null when the holder has no such attribute.
const Setting<uint32_t>* findU32Attribute(const Device& device, Holder holder, uint32_t attribute);
const Setting<std::string>* findTextAttribute(const Device& device, Holder holder, uint32_t attribute);

// The result of reading a setting; out is written only on success.
template <class T>
int32_t readSetting(const Setting<T>* setting, T& out) {
  if (!setting) return kCfqErrAttributeNotFound;
  if (setting->failCode != 0) return setting->failCode;
  if (!setting->present) return kCfqErrAttributeNotFound;
  out = setting->value;
  return kCfqSuccess;
}

}  // namespace zuicfq
