// SPDX-License-Identifier: MIT
#pragma once
// Splits the text of a driver registration file into tokens, keeping the
// line and byte column of each. Every call does nothing once the status
// holds an error, so the lexer stops by itself after the first failure.
#include <cstdint>

#include "zuerr/Status.h"
#include "zuslid/MirToken.h"

namespace zuslid {

class MirLexer {
 public:
  // The text is not copied; it must outlive the lexing. A UTF-8 byte-order
  // mark at its very start is skipped.
  void setText(const char* text, zuerr::Status& status);
  void nextToken(MirToken& token, zuerr::Status& status);
  // The count-th token ahead; the reading position is restored afterwards.
  void peekToken(MirToken& token, uint32_t count, zuerr::Status& status);

 private:
  void skipSpaceAndComments(zuerr::Status& status);
  // The end or an identifier, a keyword or a number (nextToken reads parentheses).
  void readToken(MirToken& token, zuerr::Status& status);
  uint32_t column() const { return static_cast<uint32_t>(position_ - lineStart_) + 1; }

  const char* text_ = "";
  const char* position_ = text_;
  // Columns count bytes from the start of the line.
  const char* lineStart_ = text_;
  uint32_t line_ = 1;

  // The parser looks one token ahead before it reads that token: the token
  // a peek of one met and where the lexer stood after it, taken by the next
  // read from the same place instead of lexing it again.
  struct Peeked {
    const char* from = nullptr;
    MirToken token;
    const char* position = nullptr;
    const char* lineStart = nullptr;
    uint32_t line = 1;
  };
  Peeked peeked_;
};

}  // namespace zuslid
