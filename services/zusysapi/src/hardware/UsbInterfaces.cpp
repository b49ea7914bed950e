// SPDX-License-Identifier: MIT
#include "UsbInterfaces.h"

#include <cstring>
#include <optional>
#include <string_view>

#include "PciAddress.h"

namespace zusys {

namespace {

constexpr uint16_t kApplicationSpecificClass = 0xfe;
constexpr uint16_t kTestAndMeasurementSubclass = 0x03;

// An attribute that is missing, blank or not hexadecimal gives nullopt, which equals no class
// number in the comparisons below. The line end is cut off before parsing.
std::optional<uint16_t> hexAttribute(udev_device& device, const char* name) {
  const char* value = udev_device_get_sysattr_value(&device, name);
  if (value == nullptr) return std::nullopt;
  std::string_view text = value;
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.remove_suffix(1);
  return text.empty() ? std::nullopt : parseHexId(text);
}

}  // namespace

// The calls here go to libudev, so the caller must hold udevLock() throughout.
bool hasUsbTmcInterface(udev& context, udev_device& device) {
  UdevEnumerate enumerate(udev_enumerate_new(&context));
  if (!enumerate || udev_enumerate_add_match_parent(enumerate.get(), &device) < 0 ||
      udev_enumerate_add_match_subsystem(enumerate.get(), "usb") < 0 ||
      udev_enumerate_scan_devices(enumerate.get()) < 0)
    return false;
  udev_list_entry* entry = nullptr;
  // The list and its names belong to enumerate, which must outlive the loop.
  udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumerate.get())) {
    UdevDevice child(udev_device_new_from_syspath(&context, udev_list_entry_get_name(entry)));
    if (!child) continue;
    const char* type = udev_device_get_devtype(child.get());
    // The parent match covers the device's whole subtree, the device itself included, so entries
    // of other types are passed over.
    if (type == nullptr || std::strcmp(type, "usb_interface") != 0) continue;
    // Both numbers must be on the same interface: sysfs writes them in hexadecimal, "fe" and "03".
    // One such interface is enough, whatever the others are.
    if (hexAttribute(*child, "bInterfaceClass") == kApplicationSpecificClass &&
        hexAttribute(*child, "bInterfaceSubClass") == kTestAndMeasurementSubclass)
      return true;
  }
  return false;
}

}  // namespace zusys
