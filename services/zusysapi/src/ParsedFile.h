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

// What a parse of a file found, with a faulty file reported: place()
// gives the file's path, made only when there is something to say.
template <class Result, class Place>
std::optional<Result> reportedParse(std::variant<Result, FileFault> parsed, Place&& place,
                                    std::string_view consequence) {
  if (const auto* fault = std::get_if<FileFault>(&parsed)) {
    const std::filesystem::path file = place();
    if (fault->error != 0) throw zufile::UnreadablePlace(file.string(), fault->error);
    traceLine(faultPlace(file, fault->problem) + ": " + fault->problem.message + "; " +
              std::string(consequence));
    return std::nullopt;
  }
  return std::get<Result>(std::move(parsed));
}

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
  return reportedParse<Result>(parseFile<Result>(file, std::forward<Parse>(parse), at, info),
                               [&] { return file; }, consequence);
}

// The same for a file named only by its entry in a directory held open;
// place() gives its path for the trace line or the exception.
template <class Result, class Parse, class Place>
std::optional<Result> readParsedFileAt(const zufile::FileAt& at, Place&& place, Parse&& parse,
                                       std::string_view consequence, struct stat* info = nullptr) {
  return reportedParse<Result>(parseFile<Result>(std::filesystem::path(), std::forward<Parse>(parse), &at, info),
                               std::forward<Place>(place), consequence);
}

}  // namespace zusys
