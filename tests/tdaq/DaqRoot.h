// SPDX-License-Identifier: MIT
#pragma once
// Roots for driver "daqDrv" written by the tests themselves: a
// registration file and the traditional DAQ description file.
#include <string>
#include <string_view>

#include "support/TempRoot.h"

namespace tdaqtest {

inline constexpr const char* kDriver = "daqDrv";

// daqDrv with the given traditional DAQ product list ("" for none: then
// only a system API section).
inline void writeRegistration(const zutest::TempRoot& root, std::string_view daqProducts) {
  std::string text = "(driverRegistration ((version 1) (namesToMatch (daqDrv)) (specificDriver daqDrv) (products (";
  if (!daqProducts.empty()) text += "(TraditionalDAQDevices (" + std::string(daqProducts) + "))";
  text += "(SystemAPIDevices (0x1A1 Model-100))))))\n";
  root.write("system/shared/zuVarnok/daqDrv.mir", text);
}

inline void writeDaqDevices(const zutest::TempRoot& root, std::string_view text) {
  root.write("system/zuicfq32/devices.ini", text);
}

// One selected device with every value readable; `lines` adds to or
// overrides its keys (the description file takes a key once, so a key in
// `lines` replaces the default one).
inline std::string daqDevice(unsigned number, unsigned productType, std::string_view lines = "") {
  std::string text = "[device]\n" + std::string(lines);
  const auto has = [&](std::string_view key) {
    return lines.find(std::string(key) + " =") != std::string_view::npos;
  };
  const auto add = [&](std::string_view key, const std::string& value) {
    if (!has(key)) text += std::string(key) + " = " + value + "\n";
  };
  add("device_number", std::to_string(number));
  add("product_type", std::to_string(productType));
  add("model", "Board " + std::to_string(number));
  add("serial", "0x1234");
  add("slot", "4");
  add("bus", "5");
  add("socket", "6");
  add("selected", "1");
  add("number_key", std::to_string(0x1000 + number));
  return text + "\n";
}

}  // namespace tdaqtest
