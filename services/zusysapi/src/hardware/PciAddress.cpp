#include "PciAddress.h"

#include <charconv>
#include <cstdio>

namespace zusys {

namespace {

// Exactly digits hexadecimal digits, at most max.
std::optional<unsigned> hexField(std::string_view text, size_t digits, unsigned max) {
  if (text.size() != digits) return std::nullopt;
  unsigned value = 0;
  const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  if (error != std::errc() || stop != text.data() + text.size() || value > max) return std::nullopt;
  return value;
}

// "[dddd:]bb:dd" into address.
bool parseBusAndDevice(std::string_view text, PciAddress& address) {
  const auto last = text.rfind(':');
  if (last == std::string_view::npos) return false;
  const std::string_view head = text.substr(0, last);
  const auto first = head.find(':');
  std::optional<unsigned> domain = 0;
  std::string_view bus = head;
  if (first != std::string_view::npos) {
    domain = hexField(head.substr(0, first), 4, 0xFFFF);
    bus = head.substr(first + 1);
  }
  const auto busValue = hexField(bus, 2, 0xFF);
  const auto device = hexField(text.substr(last + 1), 2, 31);
  if (!domain || !busValue || !device) return false;
  address.domain = static_cast<uint16_t>(*domain);
  address.bus = static_cast<uint8_t>(*busValue);
  address.device = static_cast<uint8_t>(*device);
  return true;
}

}  // namespace

std::optional<PciAddress> parsePciAddress(std::string_view text) {
  const auto dot = text.rfind('.');
  if (dot == std::string_view::npos) return std::nullopt;
  PciAddress address;
  const auto function = hexField(text.substr(dot + 1), 1, 7);
  if (!function || !parseBusAndDevice(text.substr(0, dot), address)) return std::nullopt;
  address.function = static_cast<uint8_t>(*function);
  return address;
}

std::optional<PciAddress> parsePciSlotAddress(std::string_view text) {
  PciAddress address;
  if (!parseBusAndDevice(text, address)) return std::nullopt;
  return address;
}

std::string formatPciAddress(const PciAddress& address) {
  char text[16];
  std::snprintf(text, sizeof text, "%04x:%02x:%02x.%x", address.domain, address.bus, address.device,
                address.function);
  return text;
}

uint32_t pciBusNumber(const PciAddress& address) {
  return uint32_t{address.domain} * 256 + address.bus;
}

std::optional<uint16_t> parseHexId(std::string_view text) {
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text.remove_prefix(2);
  if (text.empty() || text.size() > 4) return std::nullopt;
  unsigned value = 0;
  const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  if (error != std::errc() || stop != text.data() + text.size()) return std::nullopt;
  return static_cast<uint16_t>(value);
}

std::string formatHexId(uint16_t id) {
  char text[8];
  std::snprintf(text, sizeof text, "%04x", id);
  return text;
}

}  // namespace zusys
