// SPDX-License-Identifier: MIT
// A found device: its properties, read through the resource interface.
#pragma once

#include <memory>

#include "ComObject.h"
#include "PropertyTable.h"
#include "descriptions/DeviceDescription.h"

namespace zusys {

class Resource final : public ComObject<ImxSysResource> {
public:
  explicit Resource(std::shared_ptr<const DeviceDescription> device);

  ZuSysResult getInt32Property(uint32_t property, int32_t* out) override;
  ZuSysResult getUInt32Property(uint32_t property, uint32_t* out) override;
  ZuSysResult getGuidProperty(uint32_t property, ZuSysGuid* out) override;
  ZuSysResult getStringProperty(uint32_t property, char16_t** out) override;

private:
  // The value to hand out, or the result to return instead.
  ZuSysResult lookUp(uint32_t property, PropertyKind kind, const PropertyValue** value) const;
  template <class T>
  ZuSysResult readNumber(uint32_t property, PropertyKind kind, T* out) const;

  std::shared_ptr<const DeviceDescription> device_;
};

}  // namespace zusys
