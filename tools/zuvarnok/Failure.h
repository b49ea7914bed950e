// SPDX-License-Identifier: MIT
#pragma once
// How a failed library call is told: what failed and its status, the
// library's explanation, what to do, and the debug block (Component, File,
// Line, rest_of_input_json) only when asked for with --debug.
#include <string>

#include "zuvarnok/zuvarnok.hpp"

namespace zucli {

struct DescriptionParts {
  std::string explanation;
  std::string debug;  // "" when the description has no debug block
};

DescriptionParts splitDescription(const std::string& description);

// A line of advice that the next reported failure ends with.
void adviseOnFailure(std::string advice);

// Writes the failure to standard error; returns the exit status.
int reportFailure(const zuvarnok::Error& failure, bool debug);

}  // namespace zucli
