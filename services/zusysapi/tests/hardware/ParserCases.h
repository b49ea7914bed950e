// SPDX-License-Identifier: MIT
// Helpers for the tests of the settings parsers, which all give a result
// or a TextProblem.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string_view>
#include <variant>

#include "KeyValueText.h"

namespace zusys::test {

// The result of a text that must parse; a problem fails the test.
template <class Result, class Parse>
Result parsedOrFail(Parse parse, std::string_view text) {
  auto result = parse(text);
  if (const auto* problem = std::get_if<TextProblem>(&result)) {
    ADD_FAILURE() << "line " << problem->line << ": " << problem->message << "\n" << text;
    return {};
  }
  return std::get<Result>(std::move(result));
}

struct FaultCase {
  const char* text;
  int line;
  const char* message;
};

// Each text must give exactly its problem.
template <class Parse>
void expectFaults(Parse parse, std::initializer_list<FaultCase> cases) {
  for (const auto& c : cases) {
    auto result = parse(c.text);
    const auto* problem = std::get_if<TextProblem>(&result);
    ASSERT_NE(problem, nullptr) << c.text;
    EXPECT_EQ(problem->line, c.line) << c.text;
    EXPECT_EQ(problem->message, c.message) << c.text;
  }
}

}  // namespace zusys::test
