// SPDX-License-Identifier: MIT
#include "zuxlatorlua/Cjson.h"

#include <locale.h>
#include <stdlib.h>

#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>

#include <lua.hpp>

#include "platform/AsciiCase.h"

namespace zuxlatorlua {

namespace {

// Turns Lua values into JSON text and back, for the two functions that openCjson puts in a module
// table. Encoding walks the value on top of the Lua stack, with appendValue and appendTable
// calling each other, and gathers the text in one Output. Decoding moves a Parser's cursor over
// NUL-terminated text: nextToken reads one token at a time, while parseValue, parseObject and
// parseArray build the result on the stack. Failures in both directions are raised as Lua errors
// that leave the C++ code midway, so the working buffers belong to the Lua state.
constexpr int kMaxDepth = 1000;  // lua-cjson's default, both ways
// Significant digits written: 1/3 becomes 0.33333333333333 and 1e14 becomes 1e+14, so a double may
// not survive a round trip exactly.
constexpr int kNumberPrecision = 14;
constexpr int kSparseRatio = 2;
constexpr int kSparseSafe = 10;

// ---------------------------------------------------------------- encode

// The text being made, in a userdata at a fixed stack slot: it grows into a
// new userdata, so the old one goes with the collector and an error leaves
// nothing behind.
class Output {
 public:
  explicit Output(lua_State* L) : L_(L) {
    // slot_ is still 0 here, so this first buffer stays where it is pushed and the next line
    // records that position.
    grow(256);
    slot_ = lua_gettop(L);
  }

  void append(const char* text, size_t length) {
    // size_ never exceeds capacity_, so the subtraction cannot wrap. With 250 of 256 bytes used,
    // 10 more double the buffer to 512, while 300 more need 550 and get exactly that.
    if (length > capacity_ - size_) grow(size_ + length);
    std::memcpy(data_ + size_, text, length);
    size_ += length;
  }
  void append(const char* text) { append(text, std::strlen(text)); }
  void append(char c) { append(&c, 1); }
  void pushResult() { lua_pushlstring(L_, data_, size_); }

 private:
  void grow(size_t needed) {
    size_t capacity = capacity_ == 0 ? needed : capacity_ * 2;
    if (capacity < needed) capacity = needed;
    char* fresh = static_cast<char*>(lua_newuserdata(L_, capacity));
    // The old buffer still sits in its slot during the allocation and this copy, so the collector
    // cannot take it before the replace below.
    if (size_ > 0) std::memcpy(fresh, data_, size_);
    if (slot_ != 0) lua_replace(L_, slot_);
    data_ = fresh;
    capacity_ = capacity;
  }

  lua_State* L_;
  int slot_ = 0;
  char* data_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

// lua-cjson's escapes: control characters, the quote, the backslash, the
// solidus and DEL; every other byte as it is.
const char* escapeOf(unsigned char c) {
  // Indexed by the byte itself, so the 32 entries must stay in code order; entry 9 is the tab.
  static const char* const kShort[] = {"\\u0000", "\\u0001", "\\u0002", "\\u0003", "\\u0004", "\\u0005",
                                       "\\u0006", "\\u0007", "\\b",     "\\t",     "\\n",     "\\u000b",
                                       "\\f",     "\\r",     "\\u000e", "\\u000f", "\\u0010", "\\u0011",
                                       "\\u0012", "\\u0013", "\\u0014", "\\u0015", "\\u0016", "\\u0017",
                                       "\\u0018", "\\u0019", "\\u001a", "\\u001b", "\\u001c", "\\u001d",
                                       "\\u001e", "\\u001f"};
  if (c < 0x20) return kShort[c];
  switch (c) {
    case '"': return "\\\"";
    case '\\': return "\\\\";
    case '/': return "\\/";
    case 0x7F: return "\\u007f";
    default: return nullptr;
  }
}

[[noreturn]] void encodeError(lua_State* L, int index, const char* reason) {
  luaL_error(L, "Cannot serialise %s: %s", lua_typename(L, lua_type(L, index)), reason);
  __builtin_unreachable();
}

void appendString(lua_State* L, Output& out, int index) {
  size_t length = 0;
  const char* text = lua_tolstring(L, index, &length);
  out.append('"');
  // Bytes that need no escape are copied in runs: for a/b, the a goes out when the slash is met,
  // then the escape, and the b after the loop.
  size_t plain = 0;  // bytes not yet written
  for (size_t i = 0; i < length; ++i) {
    const char* escape = escapeOf(static_cast<unsigned char>(text[i]));
    if (escape == nullptr) continue;
    out.append(text + plain, i - plain);
    out.append(escape);
    plain = i + 1;
  }
  out.append(text + plain, length - plain);
  out.append('"');
}

void appendNumber(lua_State* L, Output& out, int index) {
  // lua_tonumber leaves the stack value unchanged. That matters for a table key, since turning it
  // into a string in place would confuse the lua_next walk in appendTable.
  const double number = lua_tonumber(L, index);
  if (std::isinf(number) || std::isnan(number)) encodeError(L, index, "must not be NaN or Inf");
  // Fourteen digits with a sign, a point and a three-digit exponent take at most 21 characters, so
  // the conversion below always fits.
  char text[32];
  // As printf's "%.14g" in the C locale.
  const auto result = std::to_chars(text, text + sizeof text, number, std::chars_format::general, kNumberPrecision);
  out.append(text, static_cast<size_t>(result.ptr - text));
}

// The length of a table that is an array (keys 1..n, not too sparse), or
// -1 (an object; an empty table is one too).
// lua-cjson keeps the largest key in an int; a key beyond its range becomes
// INT_MIN there, as the processor converts it.
int keyAsInt(double key) { return key < 2147483648.0 ? static_cast<int>(key) : INT_MIN; }

// The length of a table that is an array (keys 1..n, not too sparse), or
// 0 or less (an object; an empty table is one too).
int arrayLength(lua_State* L) {
  int max = 0;
  int items = 0;
  lua_pushnil(L);
  while (lua_next(L, -2) != 0) {
    if (lua_type(L, -2) == LUA_TNUMBER) {
      const double key = lua_tonumber(L, -2);
      // One key that is not a whole number from 1 up, such as 0, 1.5 or a string, makes the whole
      // table an object.
      if (key != 0 && std::floor(key) == key && key >= 1) {
        // A lone key of 1e10 sets max to INT_MIN, so that table is written as an object.
        if (key > max) max = keyAsInt(key);
        ++items;
        lua_pop(L, 1);
        continue;
      }
    }
    lua_pop(L, 2);
    return -1;
  }
  // Both limits must be passed: keys 1 and 10 give a ten-element array, but keys 1 and 11 fail, as
  // 11 is above both 2 * 2 and 10. The walk has popped its last key, so -1 is the table again.
  if (max > items * kSparseRatio && max > kSparseSafe) encodeError(L, -1, "excessively sparse array");
  return max;
}

void appendValue(lua_State* L, Output& out, int depth);

void appendTable(lua_State* L, Output& out, int depth) {
  // depth is this call's own copy, so sibling tables do not add up and nothing is lowered on
  // return. A table that contains itself ends in the nesting error at level 1001 at the latest.
  ++depth;
  // Key, value and one slot for a growing text or an error message.
  if (depth > kMaxDepth || !lua_checkstack(L, 4)) {
    luaL_error(L, "Cannot serialise, excessive nesting (%d)", depth);
  }
  const int length = arrayLength(L);
  if (length > 0) {
    out.append('[');
    for (int i = 1; i <= length; ++i) {
      if (i > 1) out.append(',');
      // Raw access skips metamethods, and a hole in the array arrives as nil, which appendValue
      // writes as null.
      lua_rawgeti(L, -1, i);
      appendValue(L, out, depth);
      lua_pop(L, 1);
    }
    out.append(']');
    return;
  }
  out.append('{');
  bool comma = false;
  lua_pushnil(L);
  while (lua_next(L, -2) != 0) {
    if (comma) out.append(',');
    comma = true;
    const int keyType = lua_type(L, -2);
    if (keyType == LUA_TNUMBER) {
      out.append('"');
      appendNumber(L, out, -2);
      out.append("\":", 2);
    } else if (keyType == LUA_TSTRING) {
      appendString(L, out, -2);
      out.append(':');
    } else {
      encodeError(L, -2, "table key must be a number or string");
    }
    appendValue(L, out, depth);
    // Only the value is popped; lua_next needs the key to find the next pair.
    lua_pop(L, 1);
  }
  out.append('}');
}

void appendValue(lua_State* L, Output& out, int depth) {
  switch (lua_type(L, -1)) {
    case LUA_TSTRING:
      appendString(L, out, -1);
      return;
    case LUA_TNUMBER:
      appendNumber(L, out, -1);
      return;
    case LUA_TBOOLEAN:
      out.append(lua_toboolean(L, -1) ? "true" : "false");
      return;
    case LUA_TTABLE:
      appendTable(L, out, depth);
      return;
    case LUA_TNIL:
      out.append("null", 4);
      return;
    case LUA_TLIGHTUSERDATA:
      // The null pointer is what decode gives for null, so a decoded null is written back as null.
      // Other light userdata is refused.
      if (lua_touserdata(L, -1) == nullptr) {
        out.append("null", 4);
        return;
      }
      break;
    default:
      break;
  }
  encodeError(L, -1, "type not supported");
}

int encode(lua_State* L) {
  luaL_argcheck(L, lua_gettop(L) == 1, 1, "expected 1 argument");
  // The buffer must take its slot before the value is pushed: the append functions expect the
  // value on top, and a growing buffer is put back below it.
  Output out(L);
  lua_pushvalue(L, 1);
  appendValue(L, out, 0);
  out.pushResult();
  return 1;
}

// ---------------------------------------------------------------- decode

enum TokenType {
  kObjectBegin,
  kObjectEnd,
  kArrayBegin,
  kArrayEnd,
  kString,
  kNumber,
  kBoolean,
  kNull,
  kColon,
  kComma,
  kEnd,
  kWhitespace,
  kError,
  kUnknown,
};

// Indexed by TokenType in parseError, so the order must match the enum.
const char* const kTokenNames[] = {"T_OBJ_BEGIN", "T_OBJ_END", "T_ARR_BEGIN", "T_ARR_END", "T_STRING",
                                   "T_NUMBER",    "T_BOOLEAN", "T_NULL",      "T_COLON",   "T_COMMA",
                                   "T_END",       "T_WHITESPACE", "T_ERROR",  "T_UNKNOWN"};

// Sorts by first byte alone. kUnknown means that nextToken must look further; the NUL that Lua
// keeps after a string's last byte becomes kEnd, so the scan needs no length.
TokenType tokenOf(unsigned char c) {
  switch (c) {
    case '{': return kObjectBegin;
    case '}': return kObjectEnd;
    case '[': return kArrayBegin;
    case ']': return kArrayEnd;
    case ',': return kComma;
    case ':': return kColon;
    case '\0': return kEnd;
    case ' ':
    case '\t':
    case '\n':
    case '\r': return kWhitespace;
    case 'f':
    case 'i':
    case 'I':
    case 'n':
    case 'N':
    case 't':
    case '"':
    case '+':
    case '-': return kUnknown;
    default: return c >= '0' && c <= '9' ? kUnknown : kError;
  }
}

// Each object or array level reuses one Token, so number and boolean hold good only until the next
// nextToken call.
struct Token {
  TokenType type = kError;
  size_t index = 0;           // where it starts, from 0
  const char* error = nullptr;  // kError: what is wrong
  double number = 0;
  bool boolean = false;
  // kString: its text is pushed on the stack
};

// at moves forward from data, which stays put for computing positions. depth counts the open
// objects and arrays.
struct Parser {
  lua_State* L;
  const char* data;
  const char* at;
  int depth;
};

// strtod follows the process locale, and one with a decimal comma would read 1.5 as 1. The C
// locale object is made once and kept for the life of the process.
locale_t cLocale() {
  static const locale_t locale = ::newlocale(LC_NUMERIC_MASK, "C", nullptr);
  return locale;
}

// The position is taken from the cursor, so callers must leave p.at on the offending byte.
void setError(Parser& p, Token& token, const char* what) {
  token.type = kError;
  token.index = static_cast<size_t>(p.at - p.data);
  token.error = what;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Stops at the first byte that is not a hex digit, the closing NUL included, so it never reads
// past the text. "00e9" gives 233.
int hex4(const char* text) {
  int value = 0;
  for (int i = 0; i < 4; ++i) {
    const int digit = hexValue(text[i]);
    if (digit < 0) return -1;
    value = value * 16 + digit;
  }
  return value;
}

// Returns the number of bytes written, up to 4, which out must have room for. U+20AC takes the
// three-byte branch and gives E2 82 AC.
size_t toUtf8(char* out, unsigned codepoint) {
  if (codepoint < 0x80) {
    out[0] = static_cast<char>(codepoint);
    return 1;
  }
  if (codepoint < 0x800) {
    out[0] = static_cast<char>(0xC0 | (codepoint >> 6));
    out[1] = static_cast<char>(0x80 | (codepoint & 0x3F));
    return 2;
  }
  if (codepoint < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (codepoint >> 12));
    out[1] = static_cast<char>(0x80 | ((codepoint >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (codepoint & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (codepoint >> 18));
  out[1] = static_cast<char>(0x80 | ((codepoint >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((codepoint >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (codepoint & 0x3F));
  return 4;
}

// A \u escape (one, or a surrogate pair) at p.at into the buffer; false
// when it is invalid.
bool unicodeEscape(Parser& p, luaL_Buffer& buffer) {
  unsigned codepoint = 0;
  int length = 6;
  const int first = hex4(p.at + 2);
  if (first < 0) return false;
  codepoint = static_cast<unsigned>(first);
  if ((codepoint & 0xF800) == 0xD800) {
    if ((codepoint & 0x400) != 0) return false;  // a low surrogate first
    // The four digits before were valid, so index 6 is at most the closing NUL, and index 7 is
    // read only after a backslash.
    if (p.at[6] != '\\' || p.at[7] != 'u') return false;
    const int low = hex4(p.at + 8);
    if (low < 0 || (low & 0xFC00) != 0xDC00) return false;
    // Each half carries ten bits: D83D and DE00 give 0x3D << 10 | 0x200, which is 0xF600, and
    // adding 0x10000 makes U+1F600.
    codepoint = (((codepoint & 0x3FF) << 10) | (static_cast<unsigned>(low) & 0x3FF)) + 0x10000;
    length = 12;
  }
  char utf8[4];
  luaL_addlstring(&buffer, utf8, toUtf8(utf8, codepoint));
  // The cursor moves only on success; after a failure it still points at the backslash, which is
  // the position reported.
  p.at += length;
  return true;
}

// 'u' is returned as a marker for unicodeEscape, not as a character to store. 0 means an invalid
// escape, which includes a backslash at the very end of the text.
char escapedCharacter(char c) {
  switch (c) {
    case '"': return '"';
    case '\\': return '\\';
    case '/': return '/';
    case 'b': return '\b';
    case 't': return '\t';
    case 'n': return '\n';
    case 'f': return '\f';
    case 'r': return '\r';
    case 'u': return 'u';
    default: return 0;
  }
}

void stringToken(Parser& p, Token& token) {
  ++p.at;  // the opening quote
  // The buffer used below may keep several partial strings on the stack, so room is reserved
  // first.
  if (!lua_checkstack(p.L, LUA_MINSTACK)) luaL_error(p.L, "stack overflow");
  // A string without escapes is pushed as it stands.
  const char* end = p.at;
  while (*end != '"' && *end != '\\' && *end != '\0') ++end;
  if (*end == '"') {
    lua_pushlstring(p.L, p.at, static_cast<size_t>(end - p.at));
    p.at = end + 1;
    token.type = kString;
    return;
  }
  luaL_Buffer buffer;
  luaL_buffinit(p.L, &buffer);
  // The scan above did not move p.at, so this loop starts again from the first character of the
  // string.
  for (char c; (c = *p.at) != '"';) {
    if (c == '\0') {
      // The buffer may have pieces on the stack; finishing it and popping the result leaves the
      // stack as it was before the string. The other error exits do the same.
      luaL_pushresult(&buffer);
      lua_pop(p.L, 1);
      setError(p, token, "unexpected end of string");
      return;
    }
    if (c == '\\') {
      c = escapedCharacter(p.at[1]);
      if (c == 'u') {
        if (unicodeEscape(p, buffer)) continue;
        luaL_pushresult(&buffer);
        lua_pop(p.L, 1);
        setError(p, token, "invalid unicode escape code");
        return;
      }
      if (c == 0) {
        luaL_pushresult(&buffer);
        lua_pop(p.L, 1);
        setError(p, token, "invalid escape code");
        return;
      }
      // Steps over the backslash; the escaped letter is passed below like an ordinary character.
      ++p.at;
    }
    luaL_addchar(&buffer, c);
    ++p.at;
  }
  ++p.at;  // the closing quote
  luaL_pushresult(&buffer);
  token.type = kString;
}

// A true result makes nextToken try numberToken, so +1, inf and nan decode as numbers while +x
// fails there as an invalid number.
bool startsInvalidNumber(const char* p) {
  if (*p == '+') return true;
  if (*p == '-') ++p;
  if (*p == '0') return (p[1] | 0x20) == 'x' || (p[1] >= '0' && p[1] <= '9');
  if (*p <= '9') return false;
  return zuhtl::startsWithAsciiNoCase(p, "inf") || zuhtl::startsWithAsciiNoCase(p, "nan");
}

void numberToken(Parser& p, Token& token) {
  token.type = kNumber;
  char* end = nullptr;
  // Reads the longest number it can and leaves the rest: for 12abc the value is 12, and the a then
  // fails as the next token.
  token.number = ::strtod_l(p.at, &end, cLocale());
  if (end == p.at) {
    setError(p, token, "invalid number");
  } else {
    p.at = end;
  }
}

void nextToken(Parser& p, Token& token) {
  for (;;) {
    token.type = tokenOf(static_cast<unsigned char>(*p.at));
    if (token.type != kWhitespace) break;
    ++p.at;
  }
  token.index = static_cast<size_t>(p.at - p.data);
  if (token.type == kError) {
    setError(p, token, "invalid token");
    return;
  }
  // The cursor stays on the NUL, so asking again gives kEnd again.
  if (token.type == kEnd) return;
  if (token.type != kUnknown) {
    ++p.at;
    return;
  }
  const char c = *p.at;
  if (c == '"') {
    stringToken(p, token);
  } else if (c == '-' || (c >= '0' && c <= '9')) {
    // No check is made of what follows the word: truex gives a boolean, and the x is refused as
    // the next token.
    numberToken(p, token);
  } else if (std::strncmp(p.at, "true", 4) == 0) {
    token.type = kBoolean;
    token.boolean = true;
    p.at += 4;
  } else if (std::strncmp(p.at, "false", 5) == 0) {
    token.type = kBoolean;
    token.boolean = false;
    p.at += 5;
  } else if (std::strncmp(p.at, "null", 4) == 0) {
    token.type = kNull;
    p.at += 4;
  } else if (startsInvalidNumber(p.at)) {
    numberToken(p, token);
  } else {
    setError(p, token, "invalid token");
  }
}

[[noreturn]] void parseError(Parser& p, const char* expected, const Token& token) {
  // Positions count from 1 in messages: [1 2] fails with "Expected comma or array end but found
  // T_NUMBER at character 4".
  const char* found = token.type == kError ? token.error : kTokenNames[token.type];
  luaL_error(p.L, "Expected %s but found %s at character %d", expected, found, static_cast<int>(token.index + 1));
  __builtin_unreachable();
}

// Called once the opening bracket has been read. slots is what the level keeps on the stack:
// table, key and value for an object, table and value for an array. Each normal return of the
// caller lowers depth again.
void descend(Parser& p, int slots) {
  ++p.depth;
  // One slot more than the values need: a string token is pushed as it is read.
  if (p.depth <= kMaxDepth && lua_checkstack(p.L, slots + 1)) return;
  luaL_error(p.L, "Found too many nested data structures (%d) at character %d", p.depth,
             static_cast<int>(p.at - p.data));
}

void parseValue(Parser& p, Token& token);

void parseObject(Parser& p) {
  descend(p, 3);
  lua_newtable(p.L);
  Token token;
  nextToken(p, token);
  if (token.type == kObjectEnd) {
    --p.depth;
    return;
  }
  for (;;) {
    // nextToken has already pushed the key, right above the table. The check also refuses a
    // trailing comma, since the closing brace is not a string.
    if (token.type != kString) parseError(p, "object key string", token);
    nextToken(p, token);
    if (token.type != kColon) parseError(p, "colon", token);
    nextToken(p, token);
    parseValue(p, token);
    // Pops key and value and leaves the table on top. A repeated key overwrites the earlier value.
    lua_rawset(p.L, -3);
    nextToken(p, token);
    if (token.type == kObjectEnd) {
      --p.depth;
      return;
    }
    if (token.type != kComma) parseError(p, "comma or object end", token);
    nextToken(p, token);
  }
}

void parseArray(Parser& p) {
  descend(p, 2);
  lua_newtable(p.L);
  Token token;
  nextToken(p, token);
  if (token.type == kArrayEnd) {
    --p.depth;
    return;
  }
  for (int i = 1;; ++i) {
    // The token that starts the element has already been read. After a trailing comma it is the
    // closing bracket, which parseValue refuses.
    parseValue(p, token);
    lua_rawseti(p.L, -2, i);
    nextToken(p, token);
    if (token.type == kArrayEnd) {
      --p.depth;
      return;
    }
    if (token.type != kComma) parseError(p, "comma or array end", token);
    nextToken(p, token);
  }
}

// Leaves the value of the token that starts it on the stack.
void parseValue(Parser& p, Token& token) {
  switch (token.type) {
    case kString:
      return;  // already pushed
    case kNumber:
      lua_pushnumber(p.L, token.number);
      return;
    case kBoolean:
      lua_pushboolean(p.L, token.boolean ? 1 : 0);
      return;
    case kObjectBegin:
      parseObject(p);
      return;
    case kArrayBegin:
      parseArray(p);
      return;
    case kNull:
      // t[k] = nil would delete k: null is the null pointer.
      lua_pushlightuserdata(p.L, nullptr);
      return;
    default:
      // Error tokens also end up here, and parseError then shows their own message.
      parseError(p, "value", token);
  }
}

int decode(lua_State* L) {
  luaL_argcheck(L, lua_gettop(L) == 1, 1, "expected 1 argument");
  size_t length = 0;
  // The argument stays in slot 1 throughout, which keeps the text alive while the parser points
  // into it.
  const char* text = luaL_checklstring(L, 1, &length);
  // JSON text always starts with ASCII: a NUL among the first two bytes
  // means UTF-16 or UTF-32.
  if (length >= 2 && (text[0] == '\0' || text[1] == '\0')) {
    luaL_error(L, "JSON parser does not support UTF-16 or UTF-32");
  }
  Parser p{L, text, text, 0};
  Token token;
  // parseValue expects its first token already read. A bare number or string is accepted at the
  // top level, while an empty text fails with T_END at character 1.
  nextToken(p, token);
  parseValue(p, token);
  // Anything but whitespace after the value is an error.
  nextToken(p, token);
  if (token.type != kEnd) parseError(p, "the end", token);
  return 1;
}

}  // namespace

int openCjson(lua_State* L) {
  static const luaL_Reg kFunctions[] = {{"encode", encode}, {"decode", decode}, {nullptr, nullptr}};
  lua_newtable(L);
  luaL_register(L, nullptr, kFunctions);
  // The same null pointer that decode stores, and light userdata compare by address, so scripts
  // can test a decoded value against cjson.null.
  lua_pushlightuserdata(L, nullptr);
  lua_setfield(L, -2, "null");
  lua_pushliteral(L, "cjson");
  lua_setfield(L, -2, "_NAME");
  return 1;
}

}  // namespace zuxlatorlua
