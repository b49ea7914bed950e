// SPDX-License-Identifier: MIT
#include "DescriptionPath.h"

#include <optional>

#include "platform/CaseLookup.h"
#include "platform/StandardPaths.h"

namespace zuicfq {

std::string resolveBelow(std::string dir, std::initializer_list<std::string_view> components) {
  for (const std::string_view component : components) {
    // A missing component stays as named, so the path says what is missing.
    auto entry = zusysq::resolveEntry(dir, component);
    dir = entry ? std::move(*entry) : dir + "/" + std::string(component);
  }
  return dir;
}

std::string descriptionFilePath() {
  return resolveBelow(zusysq::rootDirectory(), {"system", "zuicfq32", "devices.ini"});
}

}  // namespace zuicfq
