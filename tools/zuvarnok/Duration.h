// SPDX-License-Identifier: MIT
#pragma once
// Durations on the command line: a number with a unit ("500ms", "1s",
// "2m", "1h"), or a bare number of seconds.
#include <optional>
#include <string>

namespace zucli {

// Seconds; nothing for text that is not a finite, non-negative duration.
std::optional<double> parseDuration(const std::string& text);

}  // namespace zucli
