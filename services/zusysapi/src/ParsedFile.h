// Reading and parsing one of the service's text files, with one trace line
// naming the file (and the line) when it cannot be used.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "KeyValueText.h"
#include "TextFile.h"
#include "Trace.h"

namespace zusys {

// parse: text -> std::variant<Result, TextProblem>. consequence ends the
// trace line, such as "description skipped".
template <class Result, class Parse>
std::optional<Result> readParsedFile(const std::filesystem::path& file, Parse&& parse,
                                     std::string_view consequence) {
  std::string why;
  const auto text = readWholeFile(file, why);
  if (!text) {
    traceLine(file.string() + ": cannot be read (" + why + "); " + std::string(consequence));
    return std::nullopt;
  }
  auto parsed = parse(std::string_view(*text));
  if (const auto* problem = std::get_if<TextProblem>(&parsed)) {
    const std::string where =
        problem->line > 0 ? file.string() + ":" + std::to_string(problem->line) : file.string();
    traceLine(where + ": " + problem->message + "; " + std::string(consequence));
    return std::nullopt;
  }
  return std::get<Result>(std::move(parsed));
}

}  // namespace zusys
