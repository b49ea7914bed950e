// SPDX-License-Identifier: MIT
#pragma once
// What the fuzz targets of text files check alike.
#include <cstdlib>
#include <string>
#include <variant>

#include "KeyValueText.h"

namespace fuzzcheck {

inline void check(bool condition) {
  if (!condition) std::abort();
}

inline int lineCount(const std::string& text) {
  int count = 1;
  for (const char c : text) count += c == '\n' ? 1 : 0;
  return count;
}

// The result of a parse, or null after checking its problem: a message, and
// a line of the text (0 for the text as a whole).
template <class Result>
const Result* resultOf(const std::variant<Result, zusys::TextProblem>& parsed, const std::string& text) {
  if (const auto* problem = std::get_if<zusys::TextProblem>(&parsed)) {
    check(!problem->message.empty());
    check(problem->line >= 0 && problem->line <= lineCount(text));
    return nullptr;
  }
  return &std::get<Result>(parsed);
}

}  // namespace fuzzcheck
