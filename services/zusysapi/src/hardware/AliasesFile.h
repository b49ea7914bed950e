// SPDX-License-Identifier: MIT
// aliases.ini: names a user gives devices, one "alias = device" a line.
#pragma once

#include <compare>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>

#include "KeyValueText.h"
#include "PciAddress.h"

namespace zusys {

struct UsbIdentity {
  uint16_t vendor = 0;
  uint16_t product = 0;
  std::string serial;

  friend auto operator<=>(const UsbIdentity&, const UsbIdentity&) = default;
};

struct Aliases {
  std::map<PciAddress, std::string> pci;
  std::map<UsbIdentity, std::string> usb;
  std::map<std::string, int> lines;  // each alias's line, for diagnostics
};

// Devices: "pci <address>" (as lspci -D prints it; the domain may be left
// out) or "usb <vendor>:<product> <serial>" (hexadecimal ids as lsusb
// prints them, the serial number as it is). Aliases keep their case; an
// alias or a device given twice is a problem.
std::variant<Aliases, TextProblem> parseAliases(std::string_view text);

}  // namespace zusys
