// SPDX-License-Identifier: MIT
#pragma once
// A root for installed-devices sessions over the system configuration
// service: registration files for driver "dmm", simulated device
// descriptions and the service's failure switches.
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "support/TempRoot.h"

namespace zutest {

// Product 0x1A1 in a Samplex section, 0x2B0 and 0x7357 in a system API
// section; driver version file "1.2.3".
inline constexpr const char* kDmmRegistration =
    "(driverRegistration ((version 1) (namesToMatch (dmm)) (specificDriver dmmDrv)"
    " (iviClass IviDmm) (driverName dmm)"
    " (products ((SamplexDevices (0x1A1 Model-100))"
    " (SystemAPIDevices (experts (exampleExpert) 0x2B0 Model-300 0x7357 Model-210))))))\n";

// A device description: key to value; an empty value leaves the key out.
using DeviceKeys = std::map<std::string, std::string>;

// A selected PXI device of product 0x1A1 with every property set.
inline DeviceKeys pxiDevice() {
  return {{"expert", "samplex"},
          {"is_device", "1"},
          {"present", "1"},
          {"product_id", "0x1A1"},
          {"guid", "{6F1C2A10-3B4D-4E5F-8A9B-0C1D2E3F4A51}"},
          {"alias", "DMM1"},
          {"name", "PXI1Slot3"},
          {"model", "Model-100"},
          {"serial_number", "01A1C0DE"},
          {"bus_type", "1"},
          {"chassis", "PXI1"},
          {"slot", "3"},
          {"bus_number", "2"},
          {"socket_number", "13"},
          {"function_number", "4"},
          {"extra_value_1", "7"},
          {"extra_value_2", "-2"}};
}

inline DeviceKeys with(DeviceKeys keys, std::initializer_list<std::pair<const std::string, std::string>> changes) {
  for (const auto& [key, value] : changes) keys[key] = value;
  return keys;
}

class SysApiRoot : public TempRoot {
 public:
  explicit SysApiRoot(bool withDmm = true) {
    if (!withDmm) return;
    registration("dmm", kDmmRegistration);
    write("system/shared/zuVarnok/version/dmm.txt", "1.2.3");
  }

  void registration(std::string_view name, std::string_view text) const {
    write("system/shared/zuVarnok/" + std::string(name) + ".mir", text);
  }

  void device(std::string_view name, const DeviceKeys& keys) const {
    write(devicePath(name), deviceText(keys));
  }

  // Written under another name and renamed into place, so the service
  // sees exactly one change.
  void deviceAtOnce(std::string_view name, const DeviceKeys& keys) const {
    const std::string file = devicePath(name);
    const std::filesystem::path written = write(file + ".part", deviceText(keys));
    std::filesystem::rename(written, path() / file);
  }

  // Lines of the service's switch file, such as "find_resources = !fail 5".
  void switches(std::string_view lines) const { write("system/zusysapi/service.ini", lines); }
  void clearSwitches() const { std::filesystem::remove(path() / "system/zusysapi/service.ini"); }

 private:
  static std::string devicePath(std::string_view name) {
    return "system/zusysapi/devices/" + std::string(name) + ".ini";
  }
  static std::string deviceText(const DeviceKeys& keys) {
    std::string text;
    for (const auto& [key, value] : keys) {
      if (!value.empty()) text += key + " = " + value + "\n";
    }
    return text;
  }
};

}  // namespace zutest
