// SPDX-License-Identifier: MIT
#pragma once
// Context texts compared without their location members, which name the
// implementation's own source lines.
#include <regex>
#include <string>

namespace zutest {

inline std::string withoutLocation(const std::string& context) {
  static const std::regex location(R"re("(file|component)":"[^"]*",?|"line":-?[0-9]+,?)re");
  std::string text = std::regex_replace(context, location, "");
  // A location that ended an object leaves a dangling comma.
  static const std::regex dangling(",([}\\]])");
  return std::regex_replace(text, dangling, "$1");
}

}  // namespace zutest
