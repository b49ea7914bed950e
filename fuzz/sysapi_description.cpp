// SPDX-License-Identifier: MIT
// Arbitrary text as a description file of the system configuration
// service: the parser ends with a device or a problem on a line of the
// text, a device has its expert and only known properties, and the same
// text always gives the same answer.
#include <cstdint>
#include <string>
#include <variant>

#include "FuzzChecks.h"
#include "PropertyTable.h"
#include "descriptions/DeviceDescription.h"

using fuzzcheck::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const auto parsed = zusys::parseDeviceDescription(text);
  const auto* result = fuzzcheck::resultOf(parsed, text);
  if (result == nullptr) {
    check(std::holds_alternative<zusys::TextProblem>(zusys::parseDeviceDescription(text)));
    return 0;
  }
  const zusys::DeviceDescription& device = *result;
  check(!device.expert.empty() && device.expert.find(',') == std::string::npos);
  for (const auto& [id, setting] : device.properties) {
    check(device.find(id) == &setting);
    check(zusys::findPropertyById(id) != nullptr);
  }
  const auto again = zusys::parseDeviceDescription(text);
  check(std::get<zusys::DeviceDescription>(again).properties.size() == device.properties.size());
  return 0;
}
