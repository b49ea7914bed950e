// SPDX-License-Identifier: MIT
#pragma once
// Reads the location members ("component", "file", "line") of a context.
#include <cstdint>
#include <string>
#include <string_view>

namespace nZUVARNOK100::nZUAPAL000::detail {

struct ContextLocation {
  std::string component;
  std::string file;
  uint32_t line = 0;
};

// Missing members read as empty or 0; a repeated member counts by its last
// occurrence, as the translator reads it.
ContextLocation readLocation(std::string_view context);

}  // namespace nZUVARNOK100::nZUAPAL000::detail
