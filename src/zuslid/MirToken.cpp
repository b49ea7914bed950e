// SPDX-License-Identifier: MIT
#include "zuslid/MirToken.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <iterator>
#include <string_view>

#include "platform/AsciiCase.h"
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

constexpr size_t kLongestKeyword = 31;

// The keywords of each length, at most two (asserted below), as places in
// kKeywords plus one; 0 ends the list.
using KeywordsOfLength = std::array<std::array<uint8_t, 2>, kLongestKeyword + 1>;

constexpr KeywordsOfLength keywordsByLength() {
  KeywordsOfLength byLength{};
  for (size_t at = 0; at < std::size(kKeywords); ++at) {
    std::array<uint8_t, 2>& places = byLength[kKeywords[at].text.size()];
    places[places[0] == 0 ? 0 : 1] = static_cast<uint8_t>(at + 1);
  }
  return byLength;
}

constexpr bool atMostTwoOfALength() {
  for (const Keyword& keyword : kKeywords) {
    if (keyword.text.size() > kLongestKeyword) return false;
    size_t same = 0;
    for (const Keyword& other : kKeywords) same += other.text.size() == keyword.text.size();
    if (same > 2) return false;
  }
  return true;
}
static_assert(atMostTwoOfALength());

constexpr KeywordsOfLength kKeywordsByLength = keywordsByLength();

// Texts of at most kLongestKeyword bytes as whole words, the bytes in
// memory order and zeros after the text, so that a keyword compares a word
// at a time.
using KeywordWords = std::array<uint64_t, (kLongestKeyword + 8) / 8>;

constexpr unsigned shiftOfByte(size_t at) {
  return 8 * static_cast<unsigned>(std::endian::native == std::endian::little ? at % 8 : 7 - at % 8);
}

constexpr std::array<KeywordWords, std::size(kKeywords)> loweredKeywords() {
  std::array<KeywordWords, std::size(kKeywords)> lowered{};
  for (size_t k = 0; k < std::size(kKeywords); ++k) {
    const std::string_view text = kKeywords[k].text;
    for (size_t at = 0; at < text.size(); ++at) {
      lowered[k][at / 8] |= static_cast<uint64_t>(static_cast<unsigned char>(zuhtl::asciiLower(text[at])))
                            << shiftOfByte(at);
    }
  }
  return lowered;
}

constexpr std::array<KeywordWords, std::size(kKeywords)> kLoweredKeywords = loweredKeywords();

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
    if (text.empty() || text.size() > kLongestKeyword) return kTokenIdentifier;
    // Length and first letter rule out all keywords but one or two at once.
    const char first = zuhtl::asciiLower(text[0]);
    const std::array<uint8_t, 2>& places = kKeywordsByLength[text.size()];
    const auto startsAlike = [&](uint8_t place) {
      return place != 0 && zuhtl::asciiLower(kKeywords[place - 1].text[0]) == first;
    };
    if (!startsAlike(places[0]) && !startsAlike(places[1])) return kTokenIdentifier;
    KeywordWords words{};
    std::memcpy(words.data(), text.data(), text.size());
    const size_t used = (text.size() + 7) / 8;
    for (size_t i = 0; i < used; ++i) words[i] = zuhtl::asciiLowerWord(words[i]);
    for (const uint8_t place : kKeywordsByLength[text.size()]) {
      if (place == 0) break;
      if (std::equal(words.begin(), words.begin() + used, kLoweredKeywords[place - 1].begin())) {
        return kKeywords[place - 1].type;
      }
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
