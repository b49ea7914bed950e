// SPDX-License-Identifier: MIT
#pragma once
// Tokens of a driver registration file.
#include <cstdint>
#include <string_view>

namespace zuslid {

enum MirTokenType : uint32_t {
  kTokenIdentifier = 0,
  kTokenDriverRegistration = 1,
  kTokenVersion = 2,
  kTokenNamesToMatch = 3,
  kTokenSpecificDriver = 4,
  kTokenIviClass = 5,
  kTokenProducts = 6,
  kTokenSamplexDevices = 7,
  kTokenTraditionalDAQDevices = 8,
  kTokenOpenParen = 9,
  kTokenCloseParen = 10,
  kTokenNumber = 11,
  kTokenEnd = 12,
  kTokenSystemAPIDevices = 13,
  kTokenDriverName = 14,
  kTokenExperts = 15,
};

inline constexpr uint32_t kMaxTokenText = 63;

struct MirToken {
  MirTokenType type = kTokenEnd;
  char text[kMaxTokenText + 1] = {};
  uint32_t length = 0;  // of text
  uint32_t number = 0;
  uint32_t line = 1;
  uint32_t column = 1;
};

// The text reports use for a keyword, parenthesis or the end ("");
// null for identifiers and numbers.
const char* tokenText(MirTokenType type);

// The keyword type of `text` in any case, else kTokenIdentifier; `ascii`
// says that no byte of it is 0x80 or above.
MirTokenType keywordType(std::string_view text, bool ascii);
// The same for a token's text, read from its buffer a word at a time.
MirTokenType keywordType(const MirToken& token, bool ascii);

}  // namespace zuslid
