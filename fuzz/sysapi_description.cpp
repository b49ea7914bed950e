// SPDX-License-Identifier: MIT
// Arbitrary text as a description file of the system configuration
// service: the parser ends with a device or a problem on a line of the
// text, a device has its expert and only known properties, the same text
// always gives the same answer, and the cache's encoding of a device gives
// it back as it was.
#include <cstdint>
#include <string>
#include <variant>

#include "FuzzChecks.h"
#include "PropertyTable.h"
#include "descriptions/DescriptionEncoding.h"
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
  const auto decoded = zusys::decodeDescription(zusys::encodeDescription(device));
  check(decoded.has_value() && decoded->expert == device.expert &&
        decoded->properties.size() == device.properties.size());
  for (const auto& [id, setting] : device.properties) {
    const zusys::PropertySetting* kept = decoded->find(id);
    check(kept != nullptr && kept->failure == setting.failure && kept->value == setting.value);
  }
  return 0;
}
