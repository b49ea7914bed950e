// SPDX-License-Identifier: MIT
// The libudev functions the hardware command, the ADDRESS column and the
// doctor's hardware checks call (through the system configuration
// service's scan code), loaded with libudev at the first call. A listing
// of installed or supported devices never reads the hardware itself, so the
// lister starts without mapping and relocating libudev; the lister links
// with --as-needed, so libudev is not one of its needed libraries while
// every function its code calls is here. These definitions are the
// lister's own (hidden): the services keep binding to libudev itself.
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
  X(udev_enumerate_new)                  \
  X(udev_enumerate_unref)                \
  X(udev_enumerate_add_match_parent)     \
  X(udev_enumerate_add_match_subsystem)  \
  X(udev_enumerate_scan_devices)         \
  X(udev_enumerate_get_list_entry)       \
  X(udev_list_entry_get_name)            \
  X(udev_list_entry_get_next)

namespace {

struct Functions {
#define ZU_POINTER(name) decltype(&::name) name = nullptr;
  ZU_UDEV_FUNCTIONS(ZU_POINTER)
#undef ZU_POINTER
};

// Loaded once, by whichever thread calls first; all empty when libudev is
// missing, and udev_new then fails as it does without a device database.
const Functions& functions() {
  static const Functions loaded = [] {
    Functions found;
    void* library = ::dlopen("libudev.so.1", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return found;
#define ZU_FIND(name) found.name = reinterpret_cast<decltype(&::name)>(::dlsym(library, #name));
    ZU_UDEV_FUNCTIONS(ZU_FIND)
#undef ZU_FIND
    return found;
  }();
  return loaded;
}

template <typename Function, typename Result, typename... Arguments>
Result call(Function function, Result none, Arguments... arguments) {
  if (function == nullptr) {
    errno = ENOENT;
    return none;
  }
  return function(arguments...);
}

}  // namespace

extern "C" {

udev* udev_new() { return call(functions().udev_new, static_cast<udev*>(nullptr)); }
udev* udev_unref(udev* context) { return call(functions().udev_unref, static_cast<udev*>(nullptr), context); }

udev_device* udev_device_new_from_syspath(udev* context, const char* path) {
  return call(functions().udev_device_new_from_syspath, static_cast<udev_device*>(nullptr), context, path);
}
udev_device* udev_device_unref(udev_device* device) {
  return call(functions().udev_device_unref, static_cast<udev_device*>(nullptr), device);
}
const char* udev_device_get_devpath(udev_device* device) {
  return call(functions().udev_device_get_devpath, static_cast<const char*>(nullptr), device);
}
const char* udev_device_get_devtype(udev_device* device) {
  return call(functions().udev_device_get_devtype, static_cast<const char*>(nullptr), device);
}
const char* udev_device_get_property_value(udev_device* device, const char* key) {
  return call(functions().udev_device_get_property_value, static_cast<const char*>(nullptr), device, key);
}
const char* udev_device_get_sysattr_value(udev_device* device, const char* attribute) {
  return call(functions().udev_device_get_sysattr_value, static_cast<const char*>(nullptr), device, attribute);
}
const char* udev_device_get_sysname(udev_device* device) {
  return call(functions().udev_device_get_sysname, static_cast<const char*>(nullptr), device);
}

udev_enumerate* udev_enumerate_new(udev* context) {
  return call(functions().udev_enumerate_new, static_cast<udev_enumerate*>(nullptr), context);
}
udev_enumerate* udev_enumerate_unref(udev_enumerate* enumerate) {
  return call(functions().udev_enumerate_unref, static_cast<udev_enumerate*>(nullptr), enumerate);
}
int udev_enumerate_add_match_parent(udev_enumerate* enumerate, udev_device* parent) {
  return call(functions().udev_enumerate_add_match_parent, -ENOENT, enumerate, parent);
}
int udev_enumerate_add_match_subsystem(udev_enumerate* enumerate, const char* subsystem) {
  return call(functions().udev_enumerate_add_match_subsystem, -ENOENT, enumerate, subsystem);
}
int udev_enumerate_scan_devices(udev_enumerate* enumerate) {
  return call(functions().udev_enumerate_scan_devices, -ENOENT, enumerate);
}
udev_list_entry* udev_enumerate_get_list_entry(udev_enumerate* enumerate) {
  return call(functions().udev_enumerate_get_list_entry, static_cast<udev_list_entry*>(nullptr), enumerate);
}
const char* udev_list_entry_get_name(udev_list_entry* entry) {
  return call(functions().udev_list_entry_get_name, static_cast<const char*>(nullptr), entry);
}
udev_list_entry* udev_list_entry_get_next(udev_list_entry* entry) {
  return call(functions().udev_list_entry_get_next, static_cast<udev_list_entry*>(nullptr), entry);
}

}  // extern "C"
