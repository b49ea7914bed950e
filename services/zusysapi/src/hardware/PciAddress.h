// SPDX-License-Identifier: MIT
// PCI addresses and hexadecimal ids in the forms Linux writes them
// ("0000:03:0d.1" in sysfs and lspci -D, "1c2d" in lspci -n and lsusb).
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zusys {

struct PciAddress {
  uint32_t domain = 0;  // four hexadecimal digits, more for some controllers (VMD)
  uint8_t bus = 0;
  uint8_t device = 0;  // 0 to 31
  uint8_t function = 0;  // 0 to 7

  friend auto operator<=>(const PciAddress&, const PciAddress&) = default;
};

// "dddd:bb:dd.f", or "bb:dd.f" in domain 0; hexadecimal digits in any case.
std::optional<PciAddress> parsePciAddress(std::string_view text);
// The same with the domain given, as sysfs names functions.
std::optional<PciAddress> parsePciFunctionName(std::string_view text);
// The device number of a slot address that names a whole bus.
inline constexpr uint8_t kAnyPciDevice = 0xFF;

// "dddd:bb:dd" or "bb:dd", the forms of /sys/bus/pci/slots/*/address; the
// function is 0. The kernel writes "dddd:bb" for a slot whose device number
// it does not know: that gives the device kAnyPciDevice.
std::optional<PciAddress> parsePciSlotAddress(std::string_view text);
// "0000:03:0d.1".
std::string formatPciAddress(const PciAddress& address);

// The bus number the service reports for an address: the bus in domain 0,
// domain * 256 + bus beyond it (modulo 2^32), so that buses do not share a
// number.
uint32_t pciBusNumber(const PciAddress& address);

// A 16-bit id in hexadecimal, "0x" optional: "1c2d" or "0x1C2D".
std::optional<uint16_t> parseHexId(std::string_view text);
// Four lower-case digits: "1c2d".
std::string formatHexId(uint16_t id);

}  // namespace zusys
