// SPDX-License-Identifier: MIT
#include "Attributes.h"

namespace zuicfq {

namespace {

// Maps attribute identifiers to the settings of a Device through a table of member pointers, so a
// new number attribute needs only a new row. The one text attribute, the model, is tested
// directly.
struct U32Attribute {
  uint32_t id;
  Holder holder;
  Setting<uint32_t> Device::*member;
};

constexpr U32Attribute kU32Attributes[] = {
    {kCfqAttrProductType, Holder::Device, &Device::productType},
    {kCfqAttrSelected, Holder::Object, &Device::selected},
    {kCfqAttrSerialNumber, Holder::Object, &Device::serial},
    {kCfqAttrSlot, Holder::Object, &Device::slot},
    {kCfqAttrBusNumber, Holder::Object, &Device::bus},
    {kCfqAttrSocketNumber, Holder::Object, &Device::socket},
    {kCfqAttrDeviceNumberKey, Holder::Object, &Device::numberKey},
};

}  // namespace

// Identifier and holder must both match: kCfqAttrSlot asked of a device rather than its object
// gives null, which readSetting reports as kCfqErrAttributeNotFound.
const Setting<uint32_t>* findU32Attribute(const Device& device, Holder holder, uint32_t attribute) {
  for (const auto& entry : kU32Attributes)
    if (entry.id == attribute && entry.holder == holder) return &(device.*entry.member);
  return nullptr;
}

const Setting<std::string>* findTextAttribute(const Device& device, Holder holder, uint32_t attribute) {
  return holder == Holder::Device && attribute == kCfqAttrModel ? &device.model : nullptr;
}

}  // namespace zuicfq
