// SPDX-License-Identifier: MIT
// libudev's functions, loaded with libudev at the first call
// (UdevOnDemand.cpp defines the functions the service and the lister call).
#pragma once

#include <dlfcn.h>
#include <libudev.h>

#include <cerrno>

#define ZU_UDEV_FUNCTIONS(X)             \
  X(udev_new)                            \
  X(udev_unref)                          \
  X(udev_device_new_from_syspath)        \
  X(udev_device_unref)                   \
  X(udev_device_get_devpath)             \
  X(udev_device_get_devtype)             \
  X(udev_device_get_property_value)      \
  X(udev_device_get_sysattr_value)       \
  X(udev_device_get_sysname)             \
  X(udev_device_get_subsystem)           \
  X(udev_device_get_action)              \
  X(udev_enumerate_new)                  \
  X(udev_enumerate_unref)                \
  X(udev_enumerate_add_match_parent)     \
  X(udev_enumerate_add_match_subsystem)  \
  X(udev_enumerate_scan_devices)         \
  X(udev_enumerate_get_list_entry)       \
  X(udev_list_entry_get_name)            \
  X(udev_list_entry_get_next)             \
  X(udev_monitor_new_from_netlink)       \
  X(udev_monitor_unref)                  \
  X(udev_monitor_filter_add_match_subsystem_devtype) \
  X(udev_monitor_enable_receiving)       \
  X(udev_monitor_get_fd)                 \
  X(udev_monitor_receive_device)

namespace zusys {

struct UdevFunctions {
#define ZU_POINTER(name) decltype(&::name) name = nullptr;
  ZU_UDEV_FUNCTIONS(ZU_POINTER)
#undef ZU_POINTER
};

// Loaded once, by whichever thread calls first; all empty when libudev is
// missing, and udev_new then fails as it does without a device database.
inline const UdevFunctions& udevFunctions() {
  static const UdevFunctions loaded = [] {
    UdevFunctions found;
    void* library = ::dlopen("libudev.so.1", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return found;
#define ZU_FIND(name) found.name = reinterpret_cast<decltype(&::name)>(::dlsym(library, #name));
    ZU_UDEV_FUNCTIONS(ZU_FIND)
#undef ZU_FIND
    return found;
  }();
  return loaded;
}

// function's result, or none with errno ENOENT when libudev is missing.
template <typename Function, typename Result, typename... Arguments>
Result callUdev(Function function, Result none, Arguments... arguments) {
  if (function == nullptr) {
    errno = ENOENT;
    return none;
  }
  return function(arguments...);
}

}  // namespace zusys

