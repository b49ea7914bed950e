// SPDX-License-Identifier: MIT
#include "HardwareDescription.h"

#include <map>
#include <set>
#include <string>

#include "ChassisPlacement.h"
#include "ExpertNames.h"
#include "PciNames.h"
#include "PhysicalSlots.h"
#include "DeviceText.h"
#include "HardwareGuids.h"
#include "WideText.h"
#include "zusysapi.h"

namespace zusys {

namespace {

class Builder {
public:
  Builder() {
    device_.expert = kHardwareExpert;
    number(kZuSysPropIsDevice, uint32_t{1});
    number(kZuSysPropIsPresent, int32_t{1});
  }

  template <class T>
  void number(uint32_t id, T value) {
    device_.properties[id] = PropertySetting{kZuSysOk, value};
  }
  // A text from sysfs or the database: each invalid UTF-8 sequence in it
  // becomes "?" (cleanDeviceText), the rest is kept.
  void text(uint32_t id, const std::string& value) {
    device_.properties[id] = PropertySetting{kZuSysOk, utf8ToUtf16(cleanDeviceText(value)).value_or(u"")};
  }
  void guid(const ZuSysGuid& value) {
    device_.properties[kZuSysPropDeviceGuid] = PropertySetting{kZuSysOk, value};
  }
  DeviceDescription take() { return std::move(device_); }

private:
  DeviceDescription device_;
};

std::string idPair(uint16_t a, uint16_t b) { return formatHexId(a) + ":" + formatHexId(b); }

template <class Key>
void setAlias(const std::map<Key, std::string>& aliases, const Key& key, Builder& builder) {
  if (const auto alias = aliases.find(key); alias != aliases.end())
    builder.text(kZuSysPropAlias, alias->second);
}

// The udev hardware database's name, else pci.ids' as lspci prints it,
// else the ids.
std::string pciModel(const PciFunctionData& function) {
  if (!function.modelFromDatabase.empty()) return function.modelFromDatabase;
  std::string name = pciDeviceName(function.ids.vendor, function.ids.device);
  return name.empty() ? "PCI device " + idPair(function.ids.vendor, function.ids.device) : name;
}

// The device's own product string, else the udev hardware database's
// name, else the ids.
std::string usbModel(const UsbDeviceData& device) {
  if (!device.productText.empty()) return device.productText;
  if (!device.modelFromDatabase.empty()) return device.modelFromDatabase;
  return "USB device " + idPair(device.vendor, device.product);
}

// Returns the default name before it is made unique.
std::string describePci(const PciFunctionData& function, const HardwareInventory& inventory,
                        const HardwareSettings& settings, Builder& builder) {
  const PciAddress& address = function.address();
  const PciIds& ids = function.ids;
  builder.number(kZuSysPropProductId, settings.config.pciProductNumber(ids));
  builder.number(kZuSysPropBusType, kZuSysBusPxi);
  builder.number(kZuSysPropBusNumber, pciBusNumber(address));
  builder.number(kZuSysPropSocketNumber, uint32_t{address.device});
  builder.number(kZuSysPropFunctionNumber, uint32_t{address.function});
  builder.text(kZuSysPropModel, pciModel(function));
  builder.text(kZuSysPropSerialNumber, "");
  builder.guid(pciFunctionGuid(address));
  builder.number(kZuSysPropExtraValue1, int32_t{ids.vendor});
  // The subsystem ids as one 32-bit pattern, the subsystem vendor in the high half.
  builder.number(kZuSysPropExtraValue2, static_cast<int32_t>((uint32_t{ids.subsystemVendor} << 16) |
                                                             ids.subsystemDevice));
  setAlias(settings.aliases.pci, address, builder);

  if (const auto place = placeInChassis(settings.chassis, function.chain)) {
    const std::string chassis = "PXI" + std::to_string(place->chassis);
    builder.number(kZuSysPropSlot, place->slot);
    builder.text(kZuSysPropChassis, chassis);
    return chassis + "Slot" + std::to_string(place->slot);
  }
  builder.number(kZuSysPropSlot, physicalSlotOf(inventory.physicalSlots, function.chain).value_or(-1));
  builder.text(kZuSysPropChassis, "");
  return "PCI" + formatPciAddress(address);
}

std::string describeUsb(const UsbDeviceData& device, bool serialSeenBefore, const HardwareSettings& settings,
                        Builder& builder) {
  builder.number(kZuSysPropProductId, uint32_t{device.product});
  builder.number(kZuSysPropBusType, kZuSysBusUsb);
  builder.text(kZuSysPropModel, usbModel(device));
  builder.text(kZuSysPropSerialNumber, device.serial);
  builder.guid(usbDeviceGuid(device, serialSeenBefore));
  builder.number(kZuSysPropExtraValue1, int32_t{device.vendor});
  builder.number(kZuSysPropExtraValue2, int32_t{device.release});
  builder.number(kZuSysPropUsbVendorId, uint32_t{device.vendor});
  builder.number(kZuSysPropUsbProductId, uint32_t{device.product});
  builder.number(kZuSysPropUsbTmc, uint32_t{device.usbTmc ? 1u : 0u});
  if (!device.serial.empty())
    setAlias(settings.aliases.usb, UsbIdentity{device.vendor, device.product, device.serial}, builder);
  // Cleaned before it is made unique, so serial numbers that differ only
  // in bytes that are not UTF-8 give two names.
  return device.serial.empty()
             ? "USB" + device.port
             : "USB" + idPair(device.vendor, device.product) + ":" + cleanDeviceText(device.serial);
}

// The first of several devices with one default name keeps it; the others
// get "_2", "_3" and so on, in listing order. An alias is taken before any
// default name, so a device whose default name is another device's alias
// gets "_2" and stays reachable by name; it is taken whether that other
// device is present or not, so a name never moves to another device.
class UniqueNames {
public:
  explicit UniqueNames(const Aliases& aliases) {
    for (const auto& [address, alias] : aliases.pci) uses_.emplace(cleanDeviceText(alias), 1);
    for (const auto& [identity, alias] : aliases.usb) uses_.emplace(cleanDeviceText(alias), 1);
  }

  std::string take(const std::string& name) {
    for (int k = ++uses_[name]; k > 1; ++k) {
      std::string candidate = name + "_" + std::to_string(k);
      if (uses_.emplace(candidate, 1).second) return candidate;
    }
    return name;
  }

private:
  std::map<std::string, int> uses_;
};

}  // namespace

std::vector<std::shared_ptr<const DeviceDescription>> describeHardware(
    const HardwareInventory& inventory, const HardwareSettings& settings) {
  std::vector<std::shared_ptr<const DeviceDescription>> devices;
  UniqueNames names(settings.aliases);
  std::set<UsbIdentity> serials;
  const auto add = [&](Builder& builder, const std::string& name) {
    builder.text(kZuSysPropName, names.take(name));
    devices.push_back(std::make_shared<const DeviceDescription>(builder.take()));
  };
  for (const auto& function : inventory.pci) {
    Builder builder;
    add(builder, describePci(function, inventory, settings, builder));
  }
  for (const auto& device : inventory.usb) {
    const bool seen = !device.serial.empty() &&
                      !serials.insert(UsbIdentity{device.vendor, device.product, device.serial}).second;
    Builder builder;
    add(builder, describeUsb(device, seen, settings, builder));
  }
  return devices;
}

}  // namespace zusys
