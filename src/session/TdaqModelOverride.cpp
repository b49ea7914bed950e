// SPDX-License-Identifier: MIT
#include "session/TdaqModelOverride.h"

#include <array>
#include <utility>

namespace zuvarnok {

namespace {

// Replaces the reported model with a fixed one when the product type is in a small table, so type
// 367 gives "PCC-K40" whatever was reported; other types keep their text.
constexpr std::array<std::pair<uint32_t, const char*>, 5> kModelOverrides{{
    {367, "PCC-K40"},
    {383, "PCI-K40"},
    {588, "PXI-K40"},
    {589, "BOX-K40"},
    {590, "ISA-K40"},
}};

}  // namespace

std::string tdaqModelOverride(uint32_t productType, std::string_view reported) {
  for (const auto& [type, model] : kModelOverrides) {
    if (type == productType) return model;
  }
  return std::string(reported);
}

}  // namespace zuvarnok
