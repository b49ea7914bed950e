// SPDX-License-Identifier: MIT
#include "KeyValueText.h"

#include <algorithm>
#include <cstring>

#include "NoCase.h"

namespace zusys {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Without spaces, tabs and carriage returns at either end (a plain loop:
// find_first_not_of looks each character up in the set with memchr).
std::string_view trim(std::string_view text) {
  size_t first = 0;
  size_t last = text.size();
  while (first < last && isBlank(text[first])) ++first;
  while (last > first && isBlank(text[last - 1])) --last;
  return text.substr(first, last - first);
}

bool isKeyCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

}  // namespace

KeyValueText readKeyValueText(std::string_view text, KeyForm form) {
  KeyValueText result;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  // Room for a description's dozen lines at once; a longer text grows as
  // usual. The lines are counted by memchr, only as far as that room.
  constexpr size_t kLinesAtOnce = 32;
  size_t lines = 1;
  for (const char *at = text.data(), *end = at + text.size(); !text.empty() && lines < kLinesAtOnce; ++at, ++lines) {
    at = static_cast<const char*>(std::memchr(at, '\n', static_cast<size_t>(end - at)));
    if (at == nullptr) break;
  }
  result.entries.reserve(lines);
  int lineNumber = 0;
  while (!text.empty()) {
    ++lineNumber;
    const auto end = text.find('\n');
    std::string_view line = trim(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    // A NUL would cut a text short on the receiver's side.
    if (line.find('\0') != std::string_view::npos) {
      result.problem = TextProblem{lineNumber, "contains a NUL byte"};
      return result;
    }
    if (line.empty() || line.front() == '#') continue;

    const auto equals = line.find('=');
    if (equals == std::string_view::npos) {
      result.problem = TextProblem{lineNumber, "expected 'key = value'"};
      return result;
    }
    const std::string_view written = trim(line.substr(0, equals));
    std::string key = form == KeyForm::Identifier ? lowerCase(written) : std::string(written);
    if (key.empty()) {
      result.problem = TextProblem{lineNumber, "missing key before '='"};
      return result;
    }
    for (char c : key) {
      if (form == KeyForm::Identifier && !isKeyCharacter(c)) {
        result.problem = TextProblem{lineNumber, "invalid key '" + key + "'"};
        return result;
      }
    }
    for (const auto& earlier : result.entries) {
      if (earlier.key == key) {
        result.problem = TextProblem{lineNumber, "'" + key + "' given twice (first on line " +
                                                     std::to_string(earlier.line) + ")"};
        return result;
      }
    }
    result.entries.push_back({lineNumber, std::move(key), std::string(trim(line.substr(equals + 1)))});
  }
  return result;
}

}  // namespace zusys
