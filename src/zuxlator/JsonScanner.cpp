// SPDX-License-Identifier: MIT
#include "zuxlator/JsonScanner.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace zuxlator::json {

namespace {

// Scans JSON in place, without building a tree. Each scanner returns the position just past its
// value, or null, and describes the value in a ValueInfo; scanAny tries the scanners in turn and
// scanContainer recurses into it. On failure the same fields carry the failing position in start
// and the kind of error in extent. The lookup functions rescan the text on each call and return
// pointers into it, so it must be terminated and outlive them. Strings come back raw, and
// decodeString resolves their escapes.
const char* fail(ValueInfo& info, const char* at, int kind) {
  info.type = kInvalid;
  info.start = at;
  info.extent = static_cast<size_t>(kind);
  info.flag = 0;
  return nullptr;
}

bool isDigit(char ch) { return ch >= '0' && ch <= '9'; }

bool isHex(char ch) {
  return isDigit(ch) || (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F');
}

const char* scanAny(const char* text, ValueInfo& info, int depth);

// The bytes a string's scan stops at: the quote, the backslash, control
// characters (the terminator among them) and DEL.
constexpr struct StringStops {
  // Indexed by unsigned byte. Bytes from 128 up are not stops, so multi-byte UTF-8 passes through
  // without being validated.
  bool at[256] = {};
  constexpr StringStops() {
    for (int byte = 0; byte < 32; ++byte) at[byte] = true;
    at[static_cast<unsigned char>('"')] = at[static_cast<unsigned char>('\\')] = at[127] = true;
  }
} kStringStops;

// start and extent leave out the quotes, while the returned position lies after the closing one:
// for "ab" in quotes, extent is 2 and the result is text + 4.
const char* scanString(const char* text, ValueInfo& info) {
  if (*text != '"') return fail(info, text, kBadString);
  const char* p = text + 1;
  for (;;) {
    while (!kStringStops.at[static_cast<unsigned char>(*p)]) ++p;
    const auto byte = static_cast<unsigned char>(*p);
    if (byte == '"') break;
    // Also catches an unterminated string, since the terminator is byte 0.
    if (byte < 32 || byte == 127) return fail(info, p, kBadString);
    if (byte == '\\') {
      ++p;
      if (*p == 'u') {
        for (int i = 1; i <= 4; ++i) {
          // The terminator is no hex digit, so a cut-off escape fails here before anything past it
          // is read.
          if (!isHex(p[i])) return fail(info, p + i, kBadEscape);
        }
        // p stands on the 'u', so 5 steps over it and its four digits.
        p += 5;
        continue;
      }
      // strchr also finds the terminator of its own list, hence the separate test for '\0'.
      if (std::strchr("\"\\/bfnrt", *p) == nullptr || *p == '\0') return fail(info, p, kBadEscape);
    }
    ++p;
  }
  info.type = kString;
  info.start = text + 1;
  info.extent = static_cast<size_t>(p - text - 1);
  info.flag = 0;
  return p + 1;
}

// Digits may be absent after the sign or the point, so "-" and "1." scan as numbers. getInt falls
// back to its default when the token, like "-", cannot be read.
const char* scanNumber(const char* text, ValueInfo& info) {
  const char* p = text;
  if (*p != '-' && !isDigit(*p)) return fail(info, p, kInvalid);
  ++p;
  while (isDigit(*p)) ++p;
  // Set by a point or an exponent and kept in flag, where getInt uses it to choose between the
  // real and the integer reader.
  int real = 0;
  if (*p == '.') {
    real = 1;
    ++p;
    while (isDigit(*p)) ++p;
  }
  if (*p == 'e' || *p == 'E') {
    real = 1;
    ++p;
    if (*p != '+' && *p != '-' && !isDigit(*p)) return fail(info, p, kInvalid);
    ++p;
    while (isDigit(*p)) ++p;
  }
  info.type = kNumber;
  info.start = text;
  info.extent = static_cast<size_t>(p - text);
  info.flag = real;
  return p;
}

const char* scanWord(const char* text, ValueInfo& info, const char* word, int type, int flag) {
  const size_t length = std::strlen(word);
  for (size_t i = 0; i < length; ++i) {
    // Failing at the first differing character, not at the word's start, lets scanAny rank the
    // attempt: "trux" fails at offset 3.
    if (text[i] != word[i]) return fail(info, text + i, kInvalid);
  }
  info.type = type;
  info.start = text;
  info.extent = length;
  info.flag = flag;
  return text + length;
}

const char* scanBoolean(const char* text, ValueInfo& info) {
  if (*text == 't') return scanWord(text, info, "true", kBoolean, 1);
  return scanWord(text, info, "false", kBoolean, 0);
}

// Objects and arrays: members (key, colon, value) or elements, separated
// by commas, no comma before the closing bracket.
const char* scanContainer(const char* text, ValueInfo& info, int depth, bool object) {
  const char open = object ? '{' : '[';
  const char close = object ? '}' : ']';
  if (*text != open) return fail(info, text, object ? kBadObject : kBadArray);
  // depth counts the containers already open around this one. The limit bounds the recursion, and
  // with it the stack used on deeply nested input.
  if (depth >= kMaxDepth) return fail(info, text, kTooDeep);
  const char* p = skipSpace(text + 1);
  // The one place where a closing bracket is accepted without a member or element before it.
  if (*p != close) {
    for (;;) {
      if (object) {
        ValueInfo key;
        p = scanString(p, key);
        if (p == nullptr) return fail(info, key.start, kBadObject);
        p = skipSpace(p);
        if (*p != ':') return fail(info, p, kMissingColon);
        p = skipSpace(p + 1);
      }
      ValueInfo value;
      p = scanAny(p, value, depth + 1);
      if (p == nullptr) {
        // Passed up unchanged, so the outermost caller learns the innermost position and kind of
        // error.
        info = value;
        return nullptr;
      }
      p = skipSpace(p);
      if (*p == close) break;
      if (*p != ',') return fail(info, p, kMissingSeparator);
      p = skipSpace(p + 1);
      // Tested here because the loop would otherwise report the bracket as a bad key or value.
      if (*p == close) return fail(info, p, kTrailingComma);
    }
  }
  info.type = object ? kObject : kArray;
  info.start = text;
  // Unlike a string's, this extent counts both delimiters: "[]" gives 2.
  info.extent = static_cast<size_t>(p + 1 - text);
  info.flag = 0;
  return p + 1;
}

// Each scanner in turn; when all fail, the failure that got furthest wins
// (the earlier scanner on a tie).
const char* scanAny(const char* text, ValueInfo& info, int depth) {
  ValueInfo best;
  ValueInfo attempt;
  bool haveBest = false;
  for (int which = 0; which < 6; ++which) {
    const char* end = nullptr;
    switch (which) {
      case 0: end = scanString(text, attempt); break;
      case 1: end = scanNumber(text, attempt); break;
      case 2: end = scanContainer(text, attempt, depth, true); break;
      case 3: end = scanContainer(text, attempt, depth, false); break;
      case 4: end = scanBoolean(text, attempt); break;
      default: end = scanWord(text, attempt, "null", kNull, 0); break;
    }
    if (end != nullptr) {
      info = attempt;
      return end;
    }
    // For "[1 2]" the array scanner fails at offset 3 with a missing separator and the others at
    // offset 0, so the array's error is reported. The strict comparison keeps the earlier scanner
    // on a tie.
    if (!haveBest || attempt.start > best.start) {
      best = attempt;
      haveBest = true;
    }
  }
  // Numbers and words fail with the generic kind, which is reported as a bad string: "trux" ends
  // up as kBadString at offset 3.
  if (best.extent == kInvalid) best.extent = kBadString;
  info = best;
  return nullptr;
}

// Writes one to four bytes and moves out past them; the caller provides the room. 0x20AC becomes
// E2 82 AC.
void appendUtf8(uint32_t cp, char*& out) {
  if (cp < 0x80) {
    *out++ = static_cast<char>(cp);
  } else if (cp < 0x800) {
    *out++ = static_cast<char>(0xC0 | (cp >> 6));
    *out++ = static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    *out++ = static_cast<char>(0xE0 | (cp >> 12));
    *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    *out++ = static_cast<char>(0xF0 | (cp >> 18));
    *out++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Four hex digits at p (within end); false when malformed.
bool readHex4(const char* p, const char* end, uint32_t& value) {
  // Checked before any digit is read, because the span may end in the middle of an escape.
  if (end - p < 4) return false;
  value = 0;
  for (int i = 0; i < 4; ++i) {
    const char ch = p[i];
    uint32_t digit = 0;
    if (isDigit(ch)) {
      digit = static_cast<uint32_t>(ch - '0');
    } else if (ch >= 'a' && ch <= 'f') {
      digit = static_cast<uint32_t>(ch - 'a' + 10);
    } else if (ch >= 'A' && ch <= 'F') {
      digit = static_cast<uint32_t>(ch - 'A' + 10);
    } else {
      return false;
    }
    // "00e9" accumulates 0, 0, 14 and then 14 * 16 + 9 = 233.
    value = value * 16 + digit;
  }
  return true;
}

// Decodes one character at p; false stops the decoding. Shared by
// decodeString and the key comparison of findMember.
bool decodeOne(const char*& p, const char* end, char*& out) {
  // Unescaped bytes are copied one at a time, so a multi-byte character takes several calls. On
  // false nothing has been written, but p may already be past the first half of a surrogate pair.
  if (*p != '\\') {
    *out++ = *p++;
    return true;
  }
  if (end - p < 2) return false;
  const char kind = p[1];
  const char* simple = "\"\\/bfnrt";
  const char* decoded = "\"\\/\b\f\n\r\t";
  // The two lists run in parallel: 'n' is at index 5 in the first, and the line feed at index 5 in
  // the second.
  if (const char* hit = std::strchr(simple, kind); hit != nullptr && kind != '\0') {
    *out++ = decoded[hit - simple];
    p += 2;
    return true;
  }
  if (kind != 'u') return false;
  uint32_t unit = 0;
  if (!readHex4(p + 2, end, unit)) return false;
  p += 6;
  // A low surrogate is valid only as the second half of a pair, which is consumed below. The
  // string scan checks hex digits alone, so such text does get this far.
  if (unit >= 0xDC00 && unit <= 0xDFFF) return false;
  if (unit >= 0xD800 && unit <= 0xDBFF) {
    uint32_t low = 0;
    if (end - p < 6 || p[0] != '\\' || p[1] != 'u' || !readHex4(p + 2, end, low) || low < 0xDC00 ||
        low > 0xDFFF) {
      return false;
    }
    p += 6;
    // D83D followed by DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
  }
  if (unit >= 0x200000) return false;
  appendUtf8(unit, out);
  return true;
}

// Reads the integer token with base detection, saturating like a 32-bit
// C runtime's reader.
bool readInteger(const std::string& token, int32_t& value) {
  char* end = nullptr;
  // Base 0 makes a leading zero mean octal: "010" reads as 8. An overflowing token is clamped by
  // strtoll and then again below, so 3000000000 gives 2147483647.
  const long long wide = std::strtoll(token.c_str(), &end, 0);
  if (end == token.c_str()) return false;
  if (wide > INT32_MAX) {
    value = INT32_MAX;
  } else if (wide < INT32_MIN) {
    value = INT32_MIN;
  } else {
    value = static_cast<int32_t>(wide);
  }
  return true;
}

bool readReal(std::string token, int32_t& value) {
  char probe[8];
  std::snprintf(probe, sizeof probe, "%.1f", 1.5);
  // sscanf expects the decimal separator of the current locale. Printing 1.5 reveals it, and where
  // it is a comma the token's point has to be replaced or reading would stop there.
  if (probe[1] == ',') {
    if (token.size() > 63) token.resize(63);
    if (const size_t dot = token.find('.'); dot != std::string::npos) token[dot] = ',';
  }
  double real = 0;
  if (std::sscanf(token.c_str(), "%lg", &real) != 1) return false;
  // Fractions are cut toward zero, so -2.7 gives -2. Out-of-range values of either sign become
  // INT32_MIN: 3e9 gives -2147483648, where the integer reader would saturate upward.
  if (real >= static_cast<double>(INT32_MIN) && real <= static_cast<double>(INT32_MAX)) {
    value = static_cast<int32_t>(std::trunc(real));
  } else {
    value = INT32_MIN;
  }
  return true;
}

}  // namespace

// Does not skip leading white space, so text must point at the value itself. valueType is the
// variant that skips it.
const char* scanValue(const char* text, ValueInfo& info) {
  if (text == nullptr) return fail(info, text, kNoText);
  return scanAny(text, info, 0);
}

const char* valueType(const char* valueText, ValueInfo& info) {
  if (valueText == nullptr) return fail(info, nullptr, kNoText);
  return scanAny(skipSpace(valueText), info, 0);
}

// Finds several members in one walk and points each entry of values at its value's text, or null.
// The walk ends at the last wanted name or at the first malformed spot, keeping what was found
// until then. A found value has not been scanned yet, so its reader must still check it.
void findMembers(const char* objectText, const char* const* names, size_t count, const char** values) {
  for (size_t i = 0; i < count; ++i) values[i] = nullptr;
  if (objectText == nullptr || names == nullptr) return;
  const char* p = skipSpace(objectText);
  if (*p != '{') return;
  p = skipSpace(p + 1);
  if (*p == '}') return;
  size_t missing = 0;
  // Null names are not counted, as they can never be found and would keep the walk going to the
  // object's end.
  for (size_t i = 0; i < count; ++i) missing += names[i] != nullptr;
  std::string decoded;
  while (missing > 0) {
    ValueInfo key;
    p = scanString(p, key);
    if (p == nullptr) return;
    p = skipSpace(p);
    if (*p != ':') return;
    p = skipSpace(p + 1);

    // A key without escapes is its own decoding.
    const char* keyText = key.start;
    size_t keyLength = key.extent;
    bool complete = true;
    if (std::memchr(key.start, '\\', key.extent) != nullptr) {
      decoded.resize(key.extent + 1);
      char* out = decoded.data();
      const char* k = key.start;
      const char* keyEnd = key.start + key.extent;
      while (k < keyEnd) {
        if (!decodeOne(k, keyEnd, out)) {
          // A key that cannot be decoded matches no name, but its value is still skipped and the
          // walk goes on.
          complete = false;
          break;
        }
      }
      keyText = decoded.data();
      keyLength = static_cast<size_t>(out - decoded.data());
    }
    for (size_t i = 0; complete && i < count; ++i) {
      // Entries already filled are passed over, so the first of duplicate keys wins.
      if (values[i] != nullptr || names[i] == nullptr) continue;
      if (std::strlen(names[i]) == keyLength && std::memcmp(keyText, names[i], keyLength) == 0) {
        values[i] = p;
        --missing;
      }
    }
    if (missing == 0) return;

    ValueInfo value;
    // Depth 1, because the value lies inside the object being walked.
    p = scanAny(p, value, 1);
    if (p == nullptr) return;
    p = skipSpace(p);
    if (*p != ',') return;
    p = skipSpace(p + 1);
  }
}

const char* findMember(const char* objectText, const char* name) {
  const char* value = nullptr;
  findMembers(objectText, &name, 1, &value);
  return value;
}

// The result is not terminated at the string's end, so callers need length. A null in end tells
// that def was returned.
const char* getString(const char* valueText, const char* def, size_t* length, const char** end) {
  ValueInfo info;
  const char* after = valueType(valueText, info);
  if (after != nullptr && info.type == kString) {
    if (length != nullptr) *length = info.extent;
    if (end != nullptr) *end = after;
    return info.start;
  }
  if (length != nullptr) *length = def != nullptr ? std::strlen(def) : 0;
  if (end != nullptr) *end = nullptr;
  return def;
}

// found separates a number that happens to equal def from a fallback. Numbers with a point or
// exponent are accepted and truncated.
int32_t getInt(const char* valueText, int32_t def, const char** found) {
  if (found != nullptr) *found = nullptr;
  ValueInfo info;
  const char* after = valueType(valueText, info);
  if (after == nullptr || info.type != kNumber) return def;
  // Copied so that the C readers stop at the token's end, whatever follows it in the text.
  const std::string token(info.start, info.extent);
  int32_t value = 0;
  const bool read = info.flag != 0 ? readReal(token, value) : readInteger(token, value);
  if (!read) return def;
  if (found != nullptr) *found = after;
  return value;
}

const char* firstElement(const char* arrayText) {
  if (arrayText == nullptr) return nullptr;
  const char* p = skipSpace(arrayText);
  if (*p != '[') return nullptr;
  p = skipSpace(p + 1);
  return *p == ']' ? nullptr : p;
}

// Expects the position just past an element, as the scanners return it. Null, a closing bracket or
// anything else but a comma ends the iteration.
const char* nextElement(const char* positionAfterElement) {
  if (positionAfterElement == nullptr) return nullptr;
  const char* p = skipSpace(positionAfterElement);
  if (*p != ',') return nullptr;
  return skipSpace(p + 1);
}

// Returns the closing bracket itself, one before the scanner's end position. text must start right
// on the opening bracket, and a malformed container gives null.
const char* containerEnd(const char* text) {
  if (text == nullptr || (*text != '{' && *text != '[')) return nullptr;
  ValueInfo info;
  const char* after = scanAny(text, info, 0);
  return after != nullptr ? after - 1 : nullptr;
}

// destination needs length + 1 bytes. Decoding stops at the first bad escape and keeps what came
// before it; the returned end gives the true length even when the text contains a decoded zero
// byte.
char* decodeString(const char* start, size_t length, char* destination) {
  char* out = destination;
  const char* p = start;
  const char* end = start + length;
  while (p < end && decodeOne(p, end, out)) {
  }
  *out = '\0';
  return out;
}

}  // namespace zuxlator::json
