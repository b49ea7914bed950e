// SPDX-License-Identifier: MIT
#include "zuerr/JsonSkip.h"

namespace zuerr::json {

size_t skipSpace(std::string_view text, size_t at) {
  while (at < text.size() &&
         (text[at] == ' ' || text[at] == '\t' || text[at] == '\n' || text[at] == '\r')) {
    ++at;
  }
  return at;
}

size_t skipString(std::string_view text, size_t at) {
  if (at >= text.size() || text[at] != '"') return npos;
  for (size_t i = at + 1; i < text.size(); ++i) {
    if (text[i] == '\\') {
      // A backslash takes the character after it along, so the escaped quote in "a\"b" does not
      // end the string. A backslash as the last character runs the loop out, giving npos.
      ++i;
    } else if (text[i] == '"') {
      return i + 1;
    }
  }
  return npos;
}

size_t skipValue(std::string_view text, size_t at) {
  at = skipSpace(text, at);
  if (at >= text.size()) return npos;
  const char c = text[at];
  if (c == '"') return skipString(text, at);
  if (c == '{' || c == '[') {
    int depth = 0;
    for (size_t i = at; i < text.size(); ++i) {
      const char d = text[i];
      if (d == '"') {
        i = skipString(text, i);
        if (i == npos) return npos;
        // skipString gives the offset past the closing quote and the loop adds one more. For
        // {"a":1} the string at 1 gives 4, i drops to 3, and the scan goes on at the colon.
        --i;
      } else if (d == '{' || d == '[') {
        ++depth;
      } else if (d == '}' || d == ']') {
        if (--depth == 0) return i + 1;
      }
    }
    return npos;
  }
  size_t i = at;
  while (i < text.size() && text[i] != ',' && text[i] != '}' && text[i] != ']' &&
         text[i] != ' ' && text[i] != '\n' && text[i] != '\r' && text[i] != '\t') {
    ++i;
  }
  // Nothing consumed means a delimiter stood where a value was due.
  return i == at ? npos : i;
}

}  // namespace zuerr::json
