// SPDX-License-Identifier: MIT
#pragma once
// Validating JSON scanner over NUL-terminated text: no tree is built, the
// caller asks for one member, one value or walks an array.
#include <cstddef>
#include <cstdint>

namespace zuxlator::json {

enum ValueType : int {
  kInvalid = 0,
  kNull = 1,
  kBoolean = 2,
  kNumber = 3,
  kString = 4,
  kArray = 5,
  kObject = 6,
};

// Why a text is not valid JSON; diagnostics only.
enum ErrorKind : int {
  kNoText = 1,
  kBadString = 2,
  kBadObject = 3,
  kBadArray = 4,
  kMissingColon = 5,
  kMissingSeparator = 6,
  kBadEscape = 7,
  kTrailingComma = 8,
  kTooDeep = 9,
};

// Containers nested deeper than this are rejected, so hostile text cannot
// exhaust the stack.
inline constexpr int kMaxDepth = 512;

struct ValueInfo {
  int type = kInvalid;
  // Invalid: the error position. Number: first character. String: first
  // character after the quote. Array, object: the opening bracket.
  const char* start = nullptr;
  // Invalid: the error kind. Number: token length. String: raw length
  // between the quotes.
  size_t extent = 0;
  // Boolean: its value. Number: 1 when it has a fraction or an exponent.
  int flag = 0;
};

// Position after the value at text (no leading whitespace), or null.
const char* scanValue(const char* text, ValueInfo& info);
// As scanValue after skipping whitespace; a null text is invalid (kNoText).
const char* valueType(const char* valueText, ValueInfo& info);

// Value of the first top-level member whose decoded key equals name, or
// null (not an object, absent, or invalid text before it).
const char* findMember(const char* objectText, const char* name);
// findMember of each of count names (a null name finds nothing) in one
// walk over the object: values[i] as findMember(objectText, names[i]).
void findMembers(const char* objectText, const char* const* names, size_t count, const char** values);

// A string value's raw text (escapes kept) and length; otherwise def and
// strlen(def) with *end null.
const char* getString(const char* valueText, const char* def, size_t* length, const char** end);
// A number value as int32; otherwise def with *found null.
int32_t getInt(const char* valueText, int32_t def, const char** found);

// First element of an array, or null when not an array or empty.
const char* firstElement(const char* arrayText);
// After an element: the next one at ",", else null.
const char* nextElement(const char* positionAfterElement);
// The matching closing bracket of a container at text, or null.
const char* containerEnd(const char* text);

// Decodes length raw string characters into destination (length + 1 bytes
// are always enough) and terminates it; returns the terminator's position.
// A malformed escape or a lone surrogate stops the decoding there.
char* decodeString(const char* start, size_t length, char* destination);

inline bool isSpace(char ch) { return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n'; }
inline const char* skipSpace(const char* text) {
  while (isSpace(*text)) ++text;
  return text;
}

}  // namespace zuxlator::json
