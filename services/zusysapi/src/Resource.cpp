// SPDX-License-Identifier: MIT
#include "Resource.h"

#include "WideText.h"

namespace zusys {

// Serves the properties of one device description through typed getters. Each goes through lookUp,
// which checks the property table before the device, and copies the value out only on success.
Resource::Resource(std::shared_ptr<const DeviceDescription> device) : device_(std::move(device)) {}

ZuSysResult Resource::lookUp(uint32_t property, PropertyKind kind,
                             const PropertyValue** value) const {
  const PropertyInfo* info = findPropertyById(property);
  if (info == nullptr) return kZuSysPropertyAbsent;
  // The kind is checked before the device is asked, so reading bus_type as an Int32 is a mismatch
  // even on a device without a bus type.
  if (info->kind != kind) return kZuSysPropertyTypeMismatch;
  const PropertySetting* setting = device_->find(property);
  if (setting == nullptr) return kZuSysPropertyAbsent;
  // A setting can carry a failure in place of a usable value; that code goes to the caller
  // unchanged.
  if (setting->failure != kZuSysOk) return setting->failure;
  *value = &setting->value;
  return kZuSysOk;
}

template <class T>
ZuSysResult Resource::readNumber(uint32_t property, PropertyKind kind, T* out) const {
  if (out == nullptr) return kZuSysNullPointer;
  const PropertyValue* value = nullptr;
  const ZuSysResult result = lookUp(property, kind, &value);
  // std::get needs the stored alternative to agree with the table's kind. On failure *out is left
  // untouched, whereas getStringProperty sets it to null.
  if (result == kZuSysOk) *out = std::get<T>(*value);
  return result;
}

ZuSysResult Resource::getInt32Property(uint32_t property, int32_t* out) {
  return readNumber(property, PropertyKind::Int32, out);
}

ZuSysResult Resource::getUInt32Property(uint32_t property, uint32_t* out) {
  return readNumber(property, PropertyKind::UInt32, out);
}

ZuSysResult Resource::getGuidProperty(uint32_t property, ZuSysGuid* out) {
  return readNumber(property, PropertyKind::Guid, out);
}

ZuSysResult Resource::getStringProperty(uint32_t property, char16_t** out) {
  if (out == nullptr) return kZuSysNullPointer;
  *out = nullptr;
  const PropertyValue* value = nullptr;
  const ZuSysResult result = lookUp(property, PropertyKind::String, &value);
  if (result != kZuSysOk) return result;
  *out = mallocWide(std::get<std::u16string>(*value));
  return *out == nullptr ? kZuSysOutOfMemory : kZuSysOk;
}

}  // namespace zusys
