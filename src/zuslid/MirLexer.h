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
  void readToken(MirToken& token, zuerr::Status& status);

  const char* text_ = "";
  const char* position_ = text_;
  uint32_t line_ = 1;
  uint32_t column_ = 1;
};

}  // namespace zuslid
