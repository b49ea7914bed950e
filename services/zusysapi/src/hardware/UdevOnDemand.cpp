// SPDX-License-Identifier: MIT
// The libudev functions the service's hardware code calls, loaded with
// libudev at the first call: by the hardware monitor when the service
// starts watching, by the hardware expert's scan when hardware.ini names
// vendors, and in the lister by the hardware command, the ADDRESS column
// and the doctor's hardware checks. An open with no vendor configured and
// a listing of installed or supported devices never read the hardware, so
// the service and the lister start without mapping and relocating
// libudev; both link with --as-needed, so libudev is not one of their
// needed libraries while every function their code calls is here. These
// definitions are hidden in each (the service's version script, the
// lister's executable).
#include "UdevOnDemand.h"

using zusys::callUdev;
using zusys::udevFunctions;

extern "C" {

udev* udev_new() { return callUdev(udevFunctions().udev_new, static_cast<udev*>(nullptr)); }
udev* udev_unref(udev* context) { return callUdev(udevFunctions().udev_unref, static_cast<udev*>(nullptr), context); }

udev_device* udev_device_new_from_syspath(udev* context, const char* path) {
  return callUdev(udevFunctions().udev_device_new_from_syspath, static_cast<udev_device*>(nullptr), context, path);
}
udev_device* udev_device_unref(udev_device* device) {
  return callUdev(udevFunctions().udev_device_unref, static_cast<udev_device*>(nullptr), device);
}
const char* udev_device_get_devpath(udev_device* device) {
  return callUdev(udevFunctions().udev_device_get_devpath, static_cast<const char*>(nullptr), device);
}
const char* udev_device_get_devtype(udev_device* device) {
  return callUdev(udevFunctions().udev_device_get_devtype, static_cast<const char*>(nullptr), device);
}
const char* udev_device_get_property_value(udev_device* device, const char* key) {
  return callUdev(udevFunctions().udev_device_get_property_value, static_cast<const char*>(nullptr), device, key);
}
const char* udev_device_get_sysattr_value(udev_device* device, const char* attribute) {
  return callUdev(udevFunctions().udev_device_get_sysattr_value, static_cast<const char*>(nullptr), device, attribute);
}
const char* udev_device_get_sysname(udev_device* device) {
  return callUdev(udevFunctions().udev_device_get_sysname, static_cast<const char*>(nullptr), device);
}
const char* udev_device_get_subsystem(udev_device* device) {
  return callUdev(udevFunctions().udev_device_get_subsystem, static_cast<const char*>(nullptr), device);
}
const char* udev_device_get_action(udev_device* device) {
  return callUdev(udevFunctions().udev_device_get_action, static_cast<const char*>(nullptr), device);
}

udev_enumerate* udev_enumerate_new(udev* context) {
  return callUdev(udevFunctions().udev_enumerate_new, static_cast<udev_enumerate*>(nullptr), context);
}
udev_enumerate* udev_enumerate_unref(udev_enumerate* enumerate) {
  return callUdev(udevFunctions().udev_enumerate_unref, static_cast<udev_enumerate*>(nullptr), enumerate);
}
int udev_enumerate_add_match_parent(udev_enumerate* enumerate, udev_device* parent) {
  return callUdev(udevFunctions().udev_enumerate_add_match_parent, -ENOENT, enumerate, parent);
}
int udev_enumerate_add_match_subsystem(udev_enumerate* enumerate, const char* subsystem) {
  return callUdev(udevFunctions().udev_enumerate_add_match_subsystem, -ENOENT, enumerate, subsystem);
}
int udev_enumerate_scan_devices(udev_enumerate* enumerate) {
  return callUdev(udevFunctions().udev_enumerate_scan_devices, -ENOENT, enumerate);
}
udev_list_entry* udev_enumerate_get_list_entry(udev_enumerate* enumerate) {
  return callUdev(udevFunctions().udev_enumerate_get_list_entry, static_cast<udev_list_entry*>(nullptr), enumerate);
}
const char* udev_list_entry_get_name(udev_list_entry* entry) {
  return callUdev(udevFunctions().udev_list_entry_get_name, static_cast<const char*>(nullptr), entry);
}
udev_list_entry* udev_list_entry_get_next(udev_list_entry* entry) {
  return callUdev(udevFunctions().udev_list_entry_get_next, static_cast<udev_list_entry*>(nullptr), entry);
}

udev_monitor* udev_monitor_new_from_netlink(udev* context, const char* name) {
  return callUdev(udevFunctions().udev_monitor_new_from_netlink, static_cast<udev_monitor*>(nullptr), context, name);
}
udev_monitor* udev_monitor_unref(udev_monitor* monitor) {
  return callUdev(udevFunctions().udev_monitor_unref, static_cast<udev_monitor*>(nullptr), monitor);
}
int udev_monitor_filter_add_match_subsystem_devtype(udev_monitor* monitor, const char* subsystem, const char* type) {
  return callUdev(udevFunctions().udev_monitor_filter_add_match_subsystem_devtype, -ENOENT, monitor, subsystem, type);
}
int udev_monitor_enable_receiving(udev_monitor* monitor) {
  return callUdev(udevFunctions().udev_monitor_enable_receiving, -ENOENT, monitor);
}
int udev_monitor_get_fd(udev_monitor* monitor) { return callUdev(udevFunctions().udev_monitor_get_fd, -1, monitor); }

}  // extern "C"
