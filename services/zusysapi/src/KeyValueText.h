// The line format shared by description files and service.ini:
// "key = value" lines, "#" comment lines, blank lines.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zusys {

struct KeyValueEntry {
  int line;
  std::string key;    // lower case
  std::string value;  // trimmed, quotes kept
};

struct TextProblem {
  int line;  // 0: the file as a whole
  std::string message;
};

struct KeyValueText {
  std::vector<KeyValueEntry> entries;
  std::optional<TextProblem> problem;  // set: the text is unusable
};

// Keys are letters, digits and "_", in any case; a key given twice is a problem.
KeyValueText readKeyValueText(std::string_view text);

}  // namespace zusys
