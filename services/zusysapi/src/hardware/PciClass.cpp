// SPDX-License-Identifier: MIT
#include "PciClass.h"

#include <charconv>
#include <cstdint>

namespace zusys {

bool isPciBridgeClass(std::string_view classCode) {
  if (classCode.substr(0, 2) == "0x" || classCode.substr(0, 2) == "0X") classCode.remove_prefix(2);
  uint32_t value = 0;
  const auto [stop, error] = std::from_chars(classCode.data(), classCode.data() + classCode.size(), value, 16);
  if (classCode.empty() || error != std::errc() || stop != classCode.data() + classCode.size()) return false;
  // Base class, subclass and programming interface, one byte each.
  return (value >> 8) == 0x0604;
}

}  // namespace zusys
