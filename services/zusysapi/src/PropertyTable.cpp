// SPDX-License-Identifier: MIT
#include "PropertyTable.h"

#include <array>

#include "zusysapi.h"

namespace zusys {

namespace {

// Ties each property id to its description-file key and its kind, and finds entries by a linear
// scan. The kind decides which getter of a Resource may read a property and whether a Filter
// accepts it. The array size must follow the number of rows: a size too large would leave entries
// with id 0 and an empty key.
constexpr std::array<PropertyInfo, 20> kProperties{{
    {kZuSysPropIsDevice, "is_device", PropertyKind::UInt32},
    {kZuSysPropProductId, "product_id", PropertyKind::UInt32},
    {kZuSysPropProductNumber, "product_number", PropertyKind::UInt32},
    {kZuSysPropIsPresent, "present", PropertyKind::Int32},
    {kZuSysPropDeviceGuid, "guid", PropertyKind::Guid},
    {kZuSysPropAlias, "alias", PropertyKind::String},
    {kZuSysPropName, "name", PropertyKind::String},
    {kZuSysPropModel, "model", PropertyKind::String},
    {kZuSysPropSerialNumber, "serial_number", PropertyKind::String},
    {kZuSysPropBusType, "bus_type", PropertyKind::UInt32},
    {kZuSysPropSlot, "slot", PropertyKind::Int32},
    {kZuSysPropChassis, "chassis", PropertyKind::String},
    {kZuSysPropBusNumber, "bus_number", PropertyKind::UInt32},
    {kZuSysPropSocketNumber, "socket_number", PropertyKind::UInt32},
    {kZuSysPropFunctionNumber, "function_number", PropertyKind::UInt32},
    {kZuSysPropExtraValue1, "extra_value_1", PropertyKind::Int32},
    {kZuSysPropExtraValue2, "extra_value_2", PropertyKind::Int32},
    {kZuSysPropUsbVendorId, "usb_vendor_id", PropertyKind::UInt32},
    {kZuSysPropUsbProductId, "usb_product_id", PropertyKind::UInt32},
    {kZuSysPropUsbTmc, "usb_tmc", PropertyKind::UInt32},
}};

}  // namespace

std::span<const PropertyInfo> propertyTable() { return kProperties; }

// The comparison is exact, so the key must already be in lower case, as readKeyValueText leaves it
// for KeyForm::Identifier.
const PropertyInfo* findPropertyByKey(std::string_view key) {
  for (const auto& info : kProperties)
    if (info.key == key) return &info;
  return nullptr;
}

// The result points into the constant table and stays valid while the library is loaded; an
// unknown id gives null.
const PropertyInfo* findPropertyById(uint32_t id) {
  for (const auto& info : kProperties)
    if (info.id == id) return &info;
  return nullptr;
}

}  // namespace zusys
