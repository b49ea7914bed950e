// SPDX-License-Identifier: MIT
// Reading and parsing one of the service's text files, without reporting:
// the service traces what this finds, the lister's doctor prints it.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <variant>

#include "KeyValueText.h"
#include "TextFile.h"

namespace zusys {

// Why a file cannot be used: it cannot be read (line 0, unread set) or the
// parser refused a line of it.
struct FileFault {
  TextProblem problem;
  bool unread = false;
  // The errno of a file that exists but could not be opened or read.
  int error = 0;
};

// parse: text -> std::variant<Result, TextProblem>. at, when given, names
// the file in a directory held open, and info receives the status of the
// version read (readWholeFile).
template <class Result, class Parse>
std::variant<Result, FileFault> parseFile(const std::filesystem::path& file, Parse&& parse,
                                          const zufile::FileAt* at = nullptr, struct stat* info = nullptr) {
  std::string why;
  int error = 0;
  const auto text = readWholeFile(file, why, error, at, info);
  if (!text) return FileFault{TextProblem{0, "cannot be read (" + why + ")"}, true, error};
  auto parsed = parse(std::string_view(*text));
  if (auto* problem = std::get_if<TextProblem>(&parsed)) return FileFault{std::move(*problem)};
  return std::get<Result>(std::move(parsed));
}

// "<file>:<line>", or the file alone for a fault of the file as a whole.
inline std::string faultPlace(const std::filesystem::path& file, const TextProblem& problem) {
  return problem.line > 0 ? file.string() + ":" + std::to_string(problem.line) : file.string();
}

}  // namespace zusys
