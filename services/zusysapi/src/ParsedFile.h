// SPDX-License-Identifier: MIT
// Reading and parsing one of the service's text files, with one trace line
// naming the file (and the line) when it cannot be used.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "FileParse.h"
#include "Trace.h"
#include "platform/UnreadablePlace.h"

namespace zusys {

// parse: text -> std::variant<Result, TextProblem>. consequence ends the
// trace line, such as "description skipped". A file that exists but cannot
// be opened or read (EACCES, EIO, EMFILE, ...) is no faulty file to pass
// over: it raises zufile::UnreadablePlace. at, when given, names the file
// in a directory held open, and info receives the status of the version
// read (readWholeFile).
template <class Result, class Parse>
std::optional<Result> readParsedFile(const std::filesystem::path& file, Parse&& parse,
                                     std::string_view consequence, const zufile::FileAt* at = nullptr,
                                     struct stat* info = nullptr) {
  auto parsed = parseFile<Result>(file, std::forward<Parse>(parse), at, info);
  if (const auto* fault = std::get_if<FileFault>(&parsed)) {
    if (fault->error != 0) throw zufile::UnreadablePlace(file.string(), fault->error);
    traceLine(faultPlace(file, fault->problem) + ": " + fault->problem.message + "; " +
              std::string(consequence));
    return std::nullopt;
  }
  return std::get<Result>(std::move(parsed));
}

}  // namespace zusys
