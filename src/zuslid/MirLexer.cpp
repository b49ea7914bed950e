// SPDX-License-Identifier: MIT
#include "zuslid/MirLexer.h"

#include <array>
#include <cstring>
#include <string_view>

#include "zuerr/Codes.h"
#include "zuerr/Failure.h"
#include "zuslid/MirReport.h"

namespace zuslid {

namespace {

enum ByteClass : uint8_t { kEndByte, kIdentifierByte, kSkippedByte, kDelimiterByte, kInvalidByte };

// ',' is a delimiter that no token starts with; skipping it like white
// space keeps the lexer moving where a run of identifiers is read.
constexpr std::array<uint8_t, 256> byteClasses() {
  std::array<uint8_t, 256> classes{};
  for (int b = 1; b < 256; ++b) {
    if ((b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || b == '-' || b >= 0x80) {
      classes[b] = kIdentifierByte;
    } else if (b == ' ' || b == '\t' || b == '\r' || b == '\n' || b == ',') {
      classes[b] = kSkippedByte;
    } else if (b == '(' || b == ')' || b == '/') {
      classes[b] = kDelimiterByte;
    } else {
      classes[b] = kInvalidByte;
    }
  }
  return classes;
}

constexpr std::array<uint8_t, 256> kByteClasses = byteClasses();

uint8_t classOf(char byte) { return kByteClasses[static_cast<unsigned char>(byte)]; }

int hexDigit(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  return -1;
}

// Reads like "%x" after the "0x" prefix. A value beyond 32 bits saturates
// at 0xFFFFFFFF, as strtoul does where unsigned long has 32 bits, instead
// of wrapping onto another product's number.
uint32_t hexValue(const char* digits) {
  uint64_t value = 0;
  for (int digit; (digit = hexDigit(*digits)) >= 0; ++digits) {
    value = value * 16 + static_cast<uint64_t>(digit);
    if (value > 0xFFFFFFFFu) return 0xFFFFFFFFu;
  }
  return static_cast<uint32_t>(value);
}

// memcpy for the short texts tokens are, in fixed-size pieces the compiler
// writes inline; the two pieces overlap where count is not their sum.
void copyText(char* to, const char* from, size_t count) {
  if (count >= 8 && count <= 16) {
    std::memcpy(to, from, 8);
    std::memcpy(to + count - 8, from + count - 8, 8);
  } else if (count >= 4 && count < 8) {
    std::memcpy(to, from, 4);
    std::memcpy(to + count - 4, from + count - 4, 4);
  } else {
    std::memcpy(to, from, count);
  }
}

void setFixedToken(MirToken& token, MirTokenType type, char text, uint32_t line, uint32_t column) {
  token.type = type;
  token.text[0] = text;
  token.text[1] = '\0';
  token.length = text != '\0' ? 1 : 0;
  token.number = 0;
  token.line = line;
  token.column = column;
}

}  // namespace

void MirLexer::setText(const char* text, zuerr::Status& status) {
  if (status.isError()) return;
  text_ = text != nullptr ? text : "";
  // Editors start UTF-8 files with a byte-order mark; positions count as
  // if it were not there.
  if (std::strncmp(text_, "\xEF\xBB\xBF", 3) == 0) text_ += 3;
  position_ = text_;
  lineStart_ = text_;
  line_ = 1;
  peeked_.from = nullptr;
}

void MirLexer::nextToken(MirToken& token, zuerr::Status& status) {
  if (status.isError()) return;
  if (peeked_.from == position_) {
    token = peeked_.token;
    position_ = peeked_.position;
    lineStart_ = peeked_.lineStart;
    line_ = peeked_.line;
    peeked_.from = nullptr;
    return;
  }
  // Tokens often follow one another directly ("((", "))").
  if (classOf(*position_) == kSkippedByte || *position_ == '/') skipSpaceAndComments(status);
  // Half the tokens are parentheses.
  if (*position_ == '(' || *position_ == ')') {
    setFixedToken(token, *position_ == '(' ? kTokenOpenParen : kTokenCloseParen, *position_, line_, column());
    ++position_;
    return;
  }
  readToken(token, status);
}

void MirLexer::peekToken(MirToken& token, uint32_t count, zuerr::Status& status) {
  if (status.isError()) return;
  const char* position = position_;
  const char* lineStart = lineStart_;
  const uint32_t line = line_;
  for (uint32_t i = 0; i < count; ++i) nextToken(token, status);
  // A failing lex leaves nothing to take: the next read returns at once.
  if (count == 1 && !status.isError()) peeked_ = {position, token, position_, lineStart_, line_};
  position_ = position;
  lineStart_ = lineStart;
  line_ = line;
}

void MirLexer::skipSpaceAndComments(zuerr::Status& status) {
  for (;;) {
    while (classOf(*position_) == kSkippedByte) {
      if (*position_++ == '\n') {
        ++line_;
        lineStart_ = position_;
      }
    }
    if (*position_ != '/') return;
    ++position_;
    if (*position_ != '/') {
      const std::string_view after(position_, *position_ != '\0' ? 1 : 0);
      reportMirError(status, zuerr::codes::kRegistrationSyntax, "zumxl::kErrorKeywordExpectedInScript",
                     {__FILE__, 115}, line_, column(), after, "/");
      continue;
    }
    const char* lineEnd = std::strchr(position_ + 1, '\n');
    if (lineEnd == nullptr) {
      position_ += std::strlen(position_);
      continue;
    }
    position_ = lineEnd + 1;
    ++line_;
    lineStart_ = position_;
  }
}

void MirLexer::readToken(MirToken& token, zuerr::Status& status) {
  if (*position_ == '\0') {
    setFixedToken(token, kTokenEnd, '\0', line_, column());
    return;
  }
  size_t count = 0;
  unsigned char bytesOr = 0;
  for (; classOf(position_[count]) == kIdentifierByte; ++count) bytesOr |= static_cast<unsigned char>(position_[count]);
  const uint8_t stop = classOf(position_[count]);
  if (stop == kInvalidByte) {
    reportMirError(status, zuerr::codes::kRegistrationInvalidCharacter,
                   "zumxl::kErrorScriptHasInvalidCharacter", {__FILE__, 151}, line_, column(),
                   std::string_view(position_ + count, 1), nullptr);
  }
  if (count > kMaxTokenText) {
    zuerr::Failure(zuerr::codes::kSoftwareFault, "zuapalerr_softwareFaultAPALInternalUseOnly",
                   {__FILE__, 156})
        .recordInto(status);
    return;
  }
  copyText(token.text, position_, count);
  token.text[count] = '\0';
  token.length = static_cast<uint32_t>(count);
  token.number = 0;
  if (status.isError()) {
    token.type = kTokenIdentifier;
  } else if (count >= 2 && token.text[0] == '0' && token.text[1] == 'x') {
    token.type = kTokenNumber;
    token.number = hexValue(token.text + 2);
  } else {
    token.type = keywordType(token, bytesOr < 0x80);
  }
  token.line = line_;
  token.column = column();
  position_ += count;
}

}  // namespace zuslid
