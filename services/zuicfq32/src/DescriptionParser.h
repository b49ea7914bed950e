// SPDX-License-Identifier: MIT
// Reads the text of a description file into a Configuration.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "Configuration.h"

namespace zuicfq {

struct ParseError {
  int line = 0;  // 1-based; the first fault found
  std::string message;
};

std::optional<Configuration> parseDescription(std::string_view text, ParseError& error);

}  // namespace zuicfq
