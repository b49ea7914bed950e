// SPDX-License-Identifier: MIT
#include "zuslid/MirToken.h"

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

namespace {

// The keyword an ASCII text is in any case, read from at least 32 bytes
// at padded of which the first length are the text.
MirTokenType asciiKeyword(const char* padded, size_t length) {
  // Most identifiers are product names of no keyword's length.
  if (length == 0 || length > kLongestKeyword) return kTokenIdentifier;
  // Length and first letter rule out all keywords but one or two at once.
  const char first = zuhtl::asciiLower(padded[0]);
  const std::array<uint8_t, 2>& places = kKeywordsByLength[length];
  const auto startsAlike = [&](uint8_t place) {
    return place != 0 && zuhtl::asciiLower(kKeywords[place - 1].text[0]) == first;
  };
  if (!startsAlike(places[0]) && !startsAlike(places[1])) return kTokenIdentifier;
  KeywordWords words;
  std::memcpy(words.data(), padded, sizeof words);
  const size_t used = (length + 7) / 8;
  // The bytes after the text are no part of it: zeros, as in the keywords.
  if (length % 8 != 0) {
    const unsigned kept = 8 * static_cast<unsigned>(length % 8);
    words[used - 1] &= std::endian::native == std::endian::little ? (uint64_t{1} << kept) - 1 : ~uint64_t{0}
                                                                                                   << (64 - kept);
  }
  for (size_t i = 0; i < used; ++i) words[i] = zuhtl::asciiLowerWord(words[i]);
  for (const uint8_t place : places) {
    if (place == 0) break;
    const KeywordWords& keyword = kLoweredKeywords[place - 1];
    size_t same = 0;
    while (same < used && words[same] == keyword[same]) ++same;
    if (same == used) return kKeywords[place - 1].type;
  }
  return kTokenIdentifier;
}

}  // namespace

MirTokenType keywordType(std::string_view text, bool ascii) {
  if (ascii) {
    char padded[sizeof(KeywordWords)] = {};
    if (text.size() > sizeof padded) return kTokenIdentifier;
    std::memcpy(padded, text.data(), text.size());
    return asciiKeyword(padded, text.size());
  }
  // Other characters fold too (U+017F to s, U+FB01 to fi), so a keyword
  // can be written in more or fewer bytes.
  for (const Keyword& keyword : kKeywords) {
    if (compareNames(text, keyword.text) == 0) return keyword.type;
  }
  return kTokenIdentifier;
}

MirTokenType keywordType(const MirToken& token, bool ascii) {
  static_assert(sizeof token.text >= sizeof(KeywordWords));
  if (ascii) return asciiKeyword(token.text, token.length);
  return keywordType(std::string_view(token.text, token.length), false);
}

}  // namespace zuslid
