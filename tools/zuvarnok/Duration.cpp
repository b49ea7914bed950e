// SPDX-License-Identifier: MIT
#include "Duration.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace zucli {

std::optional<double> parseDuration(const std::string& text) {
  // Digits first: no sign, no "inf" or "nan"; no hexadecimal either.
  if (text.empty() || !(std::isdigit(static_cast<unsigned char>(text[0])) || text[0] == '.') ||
      text.find_first_of("xX") != std::string::npos)
    return std::nullopt;
  // strtod stops at the first character it cannot use, and the rest is the unit: "1.5m" gives 1.5
  // and "m", so 90 seconds. A lone "." converts nothing and stays behind as an unknown unit.
  char* end = nullptr;
  const double number = std::strtod(text.c_str(), &end);
  const std::string_view unit(end);
  double scale = 0;
  if (unit.empty() || unit == "s") {
    scale = 1;
  } else if (unit == "ms") {
    scale = 1e-3;
  } else if (unit == "m" || unit == "min") {
    scale = 60;
  } else if (unit == "h") {
    scale = 3600;
  }
  // A scale still at 0 marks an unknown unit.
  if (scale == 0 || !std::isfinite(number) || number < 0) return std::nullopt;
  const double seconds = number * scale;
  // The scaling itself can overflow, as with "1e308h".
  if (!std::isfinite(seconds)) return std::nullopt;
  return seconds;
}

}  // namespace zucli
