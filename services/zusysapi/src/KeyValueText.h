// SPDX-License-Identifier: MIT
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
  std::string key;    // lower case, or as written for KeyForm::Text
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

enum class KeyForm {
  Identifier,  // letters, digits and "_", in any case
  Text,        // any text before the first "=", trimmed, case kept
};

// A key given twice is a problem (Identifier keys compare without case).
KeyValueText readKeyValueText(std::string_view text, KeyForm form = KeyForm::Identifier);

}  // namespace zusys
