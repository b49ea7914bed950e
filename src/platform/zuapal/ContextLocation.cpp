// SPDX-License-Identifier: MIT
#include "platform/zuapal/ContextLocation.h"

#include <cstdlib>

#include "platform/zuapal/tStatus.h"
#include "zuerr/JsonSkip.h"

namespace nZUVARNOK100::nZUAPAL000::detail {

namespace {

// Scans a JSON object once and picks out its component, file and line, leaving the original text
// untouched. readLocation walks the members with the json skip functions, and unquote resolves the
// escapes of the text values it keeps. Malformed input raises no error: the scan stops and returns
// what it has read so far.
void appendUtf8(std::string& out, unsigned point) {
  if (point < 0x80) {
    out.push_back(static_cast<char>(point));
  } else if (point < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (point >> 6)));
    out.push_back(static_cast<char>(0x80 | (point & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | (point >> 12)));
    out.push_back(static_cast<char>(0x80 | ((point >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (point & 0x3F)));
  }
}

// The text of a JSON string without its quotes, escapes resolved.
std::string unquote(std::string_view quoted) {
  std::string out;
  for (size_t i = 1; i + 1 < quoted.size(); ++i) {
    const char ch = quoted[i];
    // A backslash directly before the closing quote has nothing to escape and is copied as it is.
    if (ch != '\\' || i + 2 >= quoted.size()) {
      out.push_back(ch);
      continue;
    }
    const char escape = quoted[++i];
    switch (escape) {
      case 'b': out.push_back('\b'); break;
      case 't': out.push_back('\t'); break;
      case 'n': out.push_back('\n'); break;
      case 'f': out.push_back('\f'); break;
      case 'r': out.push_back('\r'); break;
      case 'u':
        if (i + 4 < quoted.size()) {
          const std::string digits(quoted.substr(i + 1, 4));
          const unsigned point = static_cast<unsigned>(std::strtoul(digits.c_str(), nullptr, 16));
          // The writer escapes single bytes only; keep them as bytes.
          if (point < 0x100) out.push_back(static_cast<char>(point));
          else appendUtf8(out, point);
          // Moves to the last digit; the loop's own step then passes it.
          i += 4;
        }
        break;
      // Quote, backslash and slash stand for themselves, and so does any unknown escape.
      default: out.push_back(escape);
    }
  }
  return out;
}

}  // namespace

ContextLocation readLocation(std::string_view text) {
  ContextLocation location;
  size_t at = zuerr::json::skipSpace(text, 0);
  if (at >= text.size() || text[at] != '{') return location;
  at = zuerr::json::skipSpace(text, at + 1);
  while (at < text.size() && text[at] == '"') {
    const size_t keyEnd = zuerr::json::skipString(text, at);
    if (keyEnd == zuerr::json::npos) break;
    // keyEnd lies one past the closing quote: for "file" starting at 1 it is 7, giving 4
    // characters from 2. Escapes in a key are not resolved, so a key written with them does not
    // match.
    const std::string_view key = text.substr(at + 1, keyEnd - at - 2);
    size_t valueStart = zuerr::json::skipSpace(text, keyEnd);
    if (valueStart >= text.size() || text[valueStart] != ':') break;
    valueStart = zuerr::json::skipSpace(text, valueStart + 1);
    // Skips a nested object or array as a whole, so only members of the outermost object count.
    const size_t valueEnd = zuerr::json::skipValue(text, valueStart);
    if (valueEnd == zuerr::json::npos) break;
    const std::string_view value = text.substr(valueStart, valueEnd - valueStart);
    // A member of the wrong kind is passed over: "line":"12" leaves the line as it was.
    const bool isText = !value.empty() && value.front() == '"';
    if (key == "component" && isText) {
      location.component = unquote(value);
    } else if (key == "file" && isText) {
      location.file = unquote(value);
    } else if (key == "line" && !isText) {
      // strtoll needs a terminated text, which a view into the context is not.
      const std::string number(value);
      location.line = static_cast<uint32_t>(std::strtoll(number.c_str(), nullptr, 10));
    }
    at = zuerr::json::skipSpace(text, valueEnd);
    if (at >= text.size() || text[at] != ',') break;
    at = zuerr::json::skipSpace(text, at + 1);
  }
  return location;
}

}  // namespace nZUVARNOK100::nZUAPAL000::detail
