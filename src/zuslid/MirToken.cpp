// SPDX-License-Identifier: MIT
#include "zuslid/MirToken.h"

#include <string_view>

#include "zuslid/NameOrder.h"

namespace zuslid {

namespace {

struct Keyword {
  MirTokenType type;
  std::string_view text;
};

constexpr Keyword kKeywords[] = {
    {kTokenDriverRegistration, "driverRegistration"},
    {kTokenVersion, "version"},
    {kTokenNamesToMatch, "namesToMatch"},
    {kTokenSpecificDriver, "specificDriver"},
    {kTokenIviClass, "iviClass"},
    {kTokenProducts, "products"},
    {kTokenSamplexDevices, "SamplexDevices"},
    {kTokenTraditionalDAQDevices, "TraditionalDAQDevices"},
    {kTokenSystemAPIDevices, "SystemAPIDevices"},
    {kTokenDriverName, "driverName"},
    {kTokenExperts, "experts"},
};

constexpr uint32_t keywordLengths() {
  uint32_t lengths = 0;
  for (const Keyword& keyword : kKeywords) lengths |= 1u << keyword.text.size();
  return lengths;
}

// Bit n is set when some keyword has n bytes (every one has fewer than 32).
constexpr uint32_t kKeywordLengths = keywordLengths();

char lowered(char ch) { return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch + ('a' - 'A')) : ch; }

// An ASCII text equals an (ASCII) keyword but for case exactly when it has
// its length and its letters in any case; length and first byte rule out
// all keywords but one or two at once.
bool equalsAsciiKeyword(std::string_view text, std::string_view keyword) {
  if (text.size() != keyword.size() || lowered(text[0]) != lowered(keyword[0])) return false;
  for (size_t i = 1; i < text.size(); ++i) {
    if (lowered(text[i]) != lowered(keyword[i])) return false;
  }
  return true;
}

}  // namespace

const char* tokenText(MirTokenType type) {
  switch (type) {
    case kTokenOpenParen: return "(";
    case kTokenCloseParen: return ")";
    case kTokenEnd: return "";
    case kTokenIdentifier:
    case kTokenNumber: return nullptr;
    default: break;
  }
  for (const Keyword& keyword : kKeywords) {
    if (keyword.type == type) return keyword.text.data();
  }
  return nullptr;
}

MirTokenType keywordType(std::string_view text, bool ascii) {
  if (ascii) {
    // Most identifiers are product names of no keyword's length.
    if (text.size() >= 32 || (kKeywordLengths & (1u << text.size())) == 0) return kTokenIdentifier;
    for (const Keyword& keyword : kKeywords) {
      if (equalsAsciiKeyword(text, keyword.text)) return keyword.type;
    }
    return kTokenIdentifier;
  }
  // Other characters fold too (U+017F to s, U+FB01 to fi), so a keyword
  // can be written in more or fewer bytes.
  for (const Keyword& keyword : kKeywords) {
    if (compareNames(text, keyword.text) == 0) return keyword.type;
  }
  return kTokenIdentifier;
}

}  // namespace zuslid
