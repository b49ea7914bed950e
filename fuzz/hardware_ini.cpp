// SPDX-License-Identifier: MIT
// Arbitrary text as the hardware expert's hardware.ini: a configuration or
// a problem on a line of the text; a configuration takes exactly the
// vendors it lists.
#include <cstdint>
#include <string>
#include <variant>

#include "FuzzChecks.h"
#include "HardwareConfig.h"

using fuzzcheck::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const auto parsed = zusys::parseHardwareConfig(text);
  const zusys::HardwareConfig* result = fuzzcheck::resultOf(parsed, text);
  if (result == nullptr) return 0;
  const zusys::HardwareConfig& config = *result;
  for (const uint16_t vendor : config.pciVendors) check(config.takesPci(vendor, 0) && config.takesPci(0, vendor));
  for (const uint16_t vendor : config.usbVendors) check(config.takesUsb(vendor));
  if (config.usbVendors.count(0) == 0) check(!config.takesUsb(0));
  return 0;
}
