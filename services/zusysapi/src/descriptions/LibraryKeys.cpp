// SPDX-License-Identifier: MIT
#include "LibraryKeys.h"

#include <variant>

#include "WideText.h"
#include "session/ChassisText.h"
#include "zusysapi.h"

namespace zusys {

namespace {

// Decides whether a description yields a device the library would list, and which missing key or
// refused value would then stand in its way. Both checks pass through listedProduct first, so a
// description that would not be listed gets no complaint. Two kinds of lookup run through the
// code: a plain value must be present, carry no failure and hold exactly the requested type, while
// a given key only has to be present, even with a failure set.
template <class T>
std::optional<T> plainValue(const DeviceDescription& device, uint32_t id) {
  const PropertySetting* setting = device.find(id);
  if (setting == nullptr || setting->failure != kZuSysOk) return std::nullopt;
  if (const T* value = std::get_if<T>(&setting->value)) return *value;
  return std::nullopt;
}

bool given(const DeviceDescription& device, uint32_t id) { return device.find(id) != nullptr; }

bool listable(const DeviceDescription& device) { return listedProduct(device).has_value(); }

// An absent, failing or differently typed bus type comes back empty, and an empty optional never
// equals a value, so it counts as not PXI.
bool pxi(const DeviceDescription& device) { return plainValue<uint32_t>(device, kZuSysPropBusType) == kZuSysBusPxi; }

// The name comes from alias first; an absent, failing or empty alias needs name.
bool aliasNames(const DeviceDescription& device) {
  const auto alias = plainValue<std::u16string>(device, kZuSysPropAlias);
  return alias && !alias->empty();
}

}  // namespace

std::optional<uint32_t> listedProduct(const DeviceDescription& device) {
  if (plainValue<uint32_t>(device, kZuSysPropIsDevice) != 1u) return std::nullopt;
  // is_present is read as int32_t and is_device as uint32_t; get_if matches the stored alternative
  // exactly, so asking for the other integer type would find nothing and unlist the device.
  if (plainValue<int32_t>(device, kZuSysPropIsPresent) != 1) return std::nullopt;
  std::optional<uint32_t> product = plainValue<uint32_t>(device, kZuSysPropProductId);
  // The fallback depends on the key being absent, not on its value: a product id that fails or is
  // 0 still ends in nothing, even beside a usable product number.
  if (!given(device, kZuSysPropProductId)) product = plainValue<uint32_t>(device, kZuSysPropProductNumber);
  if (product.value_or(0) == 0) return std::nullopt;
  return product;
}

std::optional<std::u16string> listedName(const DeviceDescription& device) {
  if (aliasNames(device)) return plainValue<std::u16string>(device, kZuSysPropAlias);
  return plainValue<std::u16string>(device, kZuSysPropName);
}

std::optional<std::string> missingLibraryKey(const DeviceDescription& device) {
  if (!listable(device)) return std::nullopt;
  // An empty alias without a name key gives "name", while a name that is present but failing
  // passes.
  if (!aliasNames(device) && !given(device, kZuSysPropName)) return "name";
  if (!given(device, kZuSysPropModel)) return "model";
  if (!given(device, kZuSysPropSerialNumber)) return "serial_number";
  if (!given(device, kZuSysPropBusType)) return "bus_type";
  const std::optional<uint32_t> busType = plainValue<uint32_t>(device, kZuSysPropBusType);
  // A failing bus_type leaves busType empty, so neither slot nor bus_number is asked for.
  if ((pxi(device) || busType == 8u || busType == 10u) && !given(device, kZuSysPropSlot)) return "slot";
  if (pxi(device) && !given(device, kZuSysPropBusNumber)) return "bus_number";
  return std::nullopt;
}

std::optional<RefusedValue> refusedLibraryValue(const DeviceDescription& device) {
  if (!listable(device) || !pxi(device)) return std::nullopt;
  // An empty or unreadable chassis is no chassis to the library.
  const auto chassis = plainValue<std::u16string>(device, kZuSysPropChassis);
  if (!chassis || chassis->empty()) return std::nullopt;
  const std::string text = utf16ToUtf8(chassis->c_str());
  if (!zuvarnok::parseChassisText(text).refused()) return std::nullopt;
  return RefusedValue{kZuSysPropChassis,
                      "chassis must be PXI followed by a chassis number other than 0 (as PXI1), got '" + text + "'"};
}

}  // namespace zusys
