// SPDX-License-Identifier: MIT
#include "HardwareScan.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "DeviceText.h"
#include "PciClass.h"
#include "PciPath.h"
#include "PhysicalSlots.h"
#include "Trace.h"
#include "UsbInterfaces.h"

namespace zusys {

namespace {

// Reads PCI functions and USB devices through libudev into a sorted inventory. A scan takes
// udevLock(), opens its own udev context, gets the syspaths of a subsystem from listDevices and
// turns each into a record with readPci or readUsb. A device that is unwanted or cannot be read
// comes back as nullopt and is skipped, so one that vanishes between listing and reading does not
// end the scan. Both scans share these readers: a null config switches the vendor and bridge
// filters off. The functions for a single device take no lock themselves.
std::string_view trimmed(const char* value) {
  std::string_view text = value == nullptr ? "" : value;
  // Only the end is trimmed, where sysfs puts a newline. The result is a view into the caller's
  // text, so it must be copied before libudev's string goes away.
  const auto last = text.find_last_not_of(" \t\r\n");
  return last == std::string_view::npos ? std::string_view{} : text.substr(0, last + 1);
}

// Holds only a reference, so it must not outlive the UdevDevice it was made from. Its text results
// are copies and may.
class Attributes {
public:
  explicit Attributes(udev_device& device) : device_(device) {}

  std::string text(const char* name) const {
    return std::string(trimmed(udev_device_get_sysattr_value(&device_, name)));
  }
  std::optional<uint16_t> id(const char* name) const {
    const std::string_view value = trimmed(udev_device_get_sysattr_value(&device_, name));
    // An absent attribute and one that is no hexadecimal id both give nullopt. "0x1c2d\n" is
    // trimmed first, because parseHexId refuses text with anything after the digits.
    return value.empty() ? std::nullopt : parseHexId(value);
  }
  std::string property(const char* name) const {
    return std::string(trimmed(udev_device_get_property_value(&device_, name)));
  }

private:
  udev_device& device_;
};

}  // namespace

std::vector<std::string> listDevices(udev& context, const char* subsystem) {
  std::vector<std::string> paths;
  UdevEnumerate enumerate(udev_enumerate_new(&context));
  // A failure at any step gives an empty list, which a caller cannot tell from a subsystem without
  // devices.
  if (!enumerate || udev_enumerate_add_match_subsystem(enumerate.get(), subsystem) < 0 ||
      udev_enumerate_scan_devices(enumerate.get()) < 0)
    return paths;
  udev_list_entry* entry = nullptr;
  // The entries belong to the enumeration, so their names are copied before it is released on
  // return.
  udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumerate.get()))
    paths.emplace_back(udev_list_entry_get_name(entry));
  return paths;
}

namespace {

// A null config takes every vendor's device, bridges included.
std::optional<PciFunctionData> readPci(udev& context, const std::string& syspath, const HardwareConfig* config) {
  UdevDevice device(udev_device_new_from_syspath(&context, syspath.c_str()));
  if (!device) return std::nullopt;
  const Attributes attributes(*device);
  const auto vendor = attributes.id("vendor");
  // A function without a subsystem vendor is still read; the filter and the record then see 0.
  const auto subsystemVendor = attributes.id("subsystem_vendor").value_or(0);
  if (!vendor || (config != nullptr && !config->takesPci(*vendor, subsystemVendor))) return std::nullopt;
  const std::string classCode = attributes.text("class");
  if (config != nullptr && isPciBridgeClass(classCode)) return std::nullopt;
  const auto deviceId = attributes.id("device");
  if (!deviceId) return std::nullopt;
  PciFunctionData data;
  // The chain comes from the device's path in sysfs. A function without one is dropped here, so a
  // returned record has at least one address in its chain.
  data.chain = pciChain(trimmed(udev_device_get_devpath(device.get())));
  if (data.chain.empty()) return std::nullopt;
  data.ids = {*vendor, *deviceId, subsystemVendor, attributes.id("subsystem_device").value_or(0)};
  data.modelFromDatabase = attributes.property("ID_MODEL_FROM_DATABASE");
  // Base 16 accepts the "0x" that sysfs writes: "0x020000" becomes 0x020000. Empty text becomes 0.
  data.classCode = static_cast<uint32_t>(std::strtoul(classCode.c_str(), nullptr, 16));
  return data;
}

std::optional<UsbDeviceData> readUsb(udev& context, const std::string& syspath, const HardwareConfig* config) {
  UdevDevice device(udev_device_new_from_syspath(&context, syspath.c_str()));
  // The usb subsystem also holds the interfaces of each device, with a devtype of their own.
  // Without this test they would go on to be read as devices.
  if (!device || trimmed(udev_device_get_devtype(device.get())) != "usb_device") return std::nullopt;
  const Attributes attributes(*device);
  const auto vendor = attributes.id("idVendor");
  if (!vendor || (config != nullptr && !config->takesUsb(*vendor))) return std::nullopt;
  const auto product = attributes.id("idProduct");
  // The kernel's name for the device, such as "1-2", serves as its port. It is checked for null
  // before it is assigned to a string.
  const char* port = udev_device_get_sysname(device.get());
  if (!product || port == nullptr) return std::nullopt;
  UsbDeviceData data;
  data.port = port;
  data.vendor = *vendor;
  data.product = *product;
  data.release = attributes.id("bcdDevice").value_or(0);
  data.serial = attributes.text("serial");
  data.productText = attributes.text("product");
  data.modelFromDatabase = attributes.property("ID_MODEL_FROM_DATABASE");
  data.usbTmc = hasUsbTmcInterface(context, *device);
  data.deviceClass = static_cast<uint8_t>(std::strtoul(attributes.text("bDeviceClass").c_str(), nullptr, 16));
  return data;
}

// Both scans end here, so the order of the inventory does not hang on the order in which udev
// lists devices.
void sortInventory(HardwareInventory& inventory) {
  std::sort(inventory.pci.begin(), inventory.pci.end(),
            [](const auto& a, const auto& b) { return a.address() < b.address(); });
  std::sort(inventory.usb.begin(), inventory.usb.end(),
            [](const auto& a, const auto& b) { return naturalLess(a.port, b.port); });
}

}  // namespace

std::optional<PciFunctionData> readPciFunction(udev& context, const std::string& syspath,
                                               const HardwareConfig& config) {
  return readPci(context, syspath, &config);
}

std::optional<UsbDeviceData> readUsbDevice(udev& context, const std::string& syspath,
                                           const HardwareConfig& config) {
  return readUsb(context, syspath, &config);
}

HardwareInventory scanEveryDevice() {
  HardwareInventory inventory;
  // Declared before the context, so the context is released while the lock is still held.
  const std::lock_guard lock(udevLock());
  UdevContext context(udev_new());
  if (!context) return inventory;
  for (const auto& path : listDevices(*context, "pci"))
    if (auto function = readPci(*context, path, nullptr)) inventory.pci.push_back(std::move(*function));
  for (const auto& path : listDevices(*context, "usb"))
    if (auto device = readUsb(*context, path, nullptr)) inventory.usb.push_back(std::move(*device));
  sortInventory(inventory);
  return inventory;
}

HardwareInventory scanHardware(const HardwareConfig& config) {
  HardwareInventory inventory;
  // With no vendor configured the scan ends before it takes the lock or opens udev.
  if (!config.takesAnyPci() && !config.takesAnyUsb()) return inventory;
  const std::lock_guard lock(udevLock());
  UdevContext context(udev_new());
  if (!context) {
    traceLine(std::string("cannot open the device database (udev_new: ") + std::strerror(errno) +
              "); no hardware devices are listed");
    return inventory;
  }
  if (config.takesAnyPci()) {
    for (const auto& path : listDevices(*context, "pci"))
      if (auto function = readPciFunction(*context, path, config))
        inventory.pci.push_back(std::move(*function));
    // The physical slots are read only when a PCI function was found.
    if (!inventory.pci.empty()) inventory.physicalSlots = readPhysicalSlots();
  }
  if (config.takesAnyUsb()) {
    for (const auto& path : listDevices(*context, "usb"))
      if (auto device = readUsbDevice(*context, path, config)) inventory.usb.push_back(std::move(*device));
  }
  sortInventory(inventory);
  return inventory;
}

}  // namespace zusys
