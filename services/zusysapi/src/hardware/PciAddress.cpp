// SPDX-License-Identifier: MIT
#include "PciAddress.h"

#include <charconv>
#include <cstdio>

namespace zusys {

namespace {

// Hexadecimal digits, from fewest to most of them, at most max.
std::optional<uint32_t> hexField(std::string_view text, size_t fewest, size_t most, uint32_t max) {
  // The length limit also rules out overflow: no caller allows more than 8 digits, which fit 32
  // bits. Empty text fails because every caller asks for at least one digit.
  if (text.size() < fewest || text.size() > most) return std::nullopt;
  uint32_t value = 0;
  const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  // Parsing must reach the end of the text: "1g" stops after the 1 and is refused.
  if (error != std::errc() || stop != text.data() + text.size() || value > max) return std::nullopt;
  return value;
}

// "[dddd:]bb:dd" into address.
bool parseBusAndDevice(std::string_view text, bool needDomain, PciAddress& address) {
  // Split from the right, since the domain is optional. "0000:04:00" gives device 00, bus 04 and
  // domain 0000; "04:00" has no colon left in its head, and the domain stays 0.
  const auto last = text.rfind(':');
  if (last == std::string_view::npos) return false;
  const std::string_view head = text.substr(0, last);
  const auto first = head.find(':');
  if (needDomain && first == std::string_view::npos) return false;
  std::optional<uint32_t> domain = 0;
  std::string_view bus = head;
  if (first != std::string_view::npos) {
    domain = hexField(head.substr(0, first), 4, 8, 0xFFFFFFFF);
    bus = head.substr(first + 1);
  }
  const auto busValue = hexField(bus, 2, 2, 0xFF);
  const auto device = hexField(text.substr(last + 1), 2, 2, 31);
  // The address is written only once all three fields are good, so a failure leaves it as it was.
  if (!domain || !busValue || !device) return false;
  address.domain = *domain;
  address.bus = static_cast<uint8_t>(*busValue);
  address.device = static_cast<uint8_t>(*device);
  return true;
}

std::optional<PciAddress> parseFunction(std::string_view text, bool needDomain) {
  const auto dot = text.rfind('.');
  if (dot == std::string_view::npos) return std::nullopt;
  PciAddress address;
  const auto function = hexField(text.substr(dot + 1), 1, 1, 7);
  if (!function || !parseBusAndDevice(text.substr(0, dot), needDomain, address)) return std::nullopt;
  address.function = static_cast<uint8_t>(*function);
  return address;
}

}  // namespace

std::optional<PciAddress> parsePciAddress(std::string_view text) { return parseFunction(text, false); }

std::optional<PciAddress> parsePciFunctionName(std::string_view text) {
  return parseFunction(text, true);
}

std::optional<PciAddress> parsePciSlotAddress(std::string_view text) {
  PciAddress address;
  // The number of digits keeps the two forms apart. "04:00" is bus 04, device 00; in "0000:04" the
  // part before the colon is too long for a bus, so it falls through to the whole-bus form.
  if (parseBusAndDevice(text, false, address)) return address;
  // A whole bus: "dddd:bb".
  const auto colon = text.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const auto domain = hexField(text.substr(0, colon), 4, 8, 0xFFFFFFFF);
  const auto bus = hexField(text.substr(colon + 1), 2, 2, 0xFF);
  if (!domain || !bus) return std::nullopt;
  return PciAddress{*domain, static_cast<uint8_t>(*bus), kAnyPciDevice, 0};
}

std::string formatPciAddress(const PciAddress& address) {
  // Room for the longest text: the width in the format is a minimum, and a domain can take eight
  // digits.
  char text[24];
  std::snprintf(text, sizeof text, "%04x:%02x:%02x.%x", unsigned{address.domain}, unsigned{address.bus},
                unsigned{address.device}, unsigned{address.function});
  return text;
}

uint32_t pciBusNumber(const PciAddress& address) {
  // Folds domain and bus into one number: 0001:04 gives 260, and in domain 0 it is the bus itself.
  return address.domain * 256 + address.bus;
}

std::optional<uint16_t> parseHexId(std::string_view text) {
  // std::from_chars takes no "0x", so it is removed first. A bare "0x" is left as it is and fails
  // below at the x.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text.remove_prefix(2);
  // At most four digits, so the value fits the 16 bits it is cast to.
  if (text.empty() || text.size() > 4) return std::nullopt;
  unsigned value = 0;
  const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  if (error != std::errc() || stop != text.data() + text.size()) return std::nullopt;
  return static_cast<uint16_t>(value);
}

// Four lower-case digits without a prefix, padded with zeros: 7 becomes "0007".
std::string formatHexId(uint16_t id) {
  char text[8];
  std::snprintf(text, sizeof text, "%04x", id);
  return text;
}

}  // namespace zusys
