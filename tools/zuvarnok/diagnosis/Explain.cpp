// SPDX-License-Identifier: MIT
#include "diagnosis/Explain.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <stdexcept>

#include "ExitStatus.h"
#include "api/ListerInterface.h"
#include "platform/compareNoCase.h"
#include "zuvarnok/zuvarnok.hpp"

namespace zucli {

namespace {

// What the scripted translator answers for a code nothing describes.
constexpr const char* kNotFound = "Error description not found";

// The position is the language number handed to the translator, so the order must stay: "french"
// and "1" both mean 1.
const char* const kLanguages[] = {"english", "french", "german", "japanese", "korean", "chinese"};

}  // namespace

std::optional<int32_t> parseStatusCode(const std::string& text) {
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  errno = 0;
  // Base 0 takes decimal, 0x hexadecimal and octal after a leading 0, so "010" is 8. errno is
  // cleared first because strtoll sets it only on failure.
  const long long value = std::strtoll(text.c_str(), &end, 0);
  if (errno == 0 && end != nullptr && *end == '\0') {
    // 0x80004005 reads as 2147500037, above INT32_MAX, and wraps to -2147467259 below.
    if (value >= INT32_MIN && value <= INT32_MAX) return static_cast<int32_t>(value);
    // Result codes of the service are often written unsigned (0x80004005).
    if (value > INT32_MAX && value <= UINT32_MAX) return static_cast<int32_t>(static_cast<uint32_t>(value));
    // A whole number outside both ranges ends here and is not tried as a name.
    return std::nullopt;
  }
  // A name in any case, as the completion offers it.
  for (const zuvarnok::StatusEntry& entry : zuvarnok::kStatusNames) {
    // The success entry is passed over, so its name is refused, though the number 0 is accepted.
    if (entry.code != ZUVARNOK_SUCCESS && zuhtl::compareNoCase(text.c_str(), entry.name) == 0) return entry.code;
  }
  return std::nullopt;
}

std::optional<unsigned> parseLanguage(const std::string& text) {
  for (unsigned index = 0; index < std::size(kLanguages); ++index) {
    // The match is exact, so "French" and "01" are unknown.
    if (text == kLanguages[index] || text == std::to_string(index)) return index;
  }
  return std::nullopt;
}

std::optional<std::string> explainStatus(int32_t code, unsigned language) {
  std::optional<std::string> description = zuVarnokInternal_ListerInterface()->describeStatus(code, language);
  // No answer, an empty one and the translator's not-found text all count as no description, so
  // callers test one thing.
  if (!description || description->empty() || *description == kNotFound) return std::nullopt;
  return description;
}

int listStatusNames() {
  for (const zuvarnok::StatusEntry& entry : zuvarnok::kStatusNames) {
    // Leaves out the same entry as parseStatusCode, so each name printed here is one it accepts.
    if (entry.code != ZUVARNOK_SUCCESS) std::cout << entry.name << ' ' << entry.code << '\n';
  }
  return kExitSuccess;
}

// A malformed argument throws before the library is asked; a valid code without a description
// returns kExitNo.
int explainCommand(const std::string& codeText, const std::string& languageText) {
  const std::optional<int32_t> code = parseStatusCode(codeText);
  if (!code) throw std::invalid_argument("'" + codeText + "' is not a status code or a status name");
  const std::optional<unsigned> language = parseLanguage(languageText);
  if (!language) throw std::invalid_argument("unknown language '" + languageText + "'");
  const std::optional<std::string> description = explainStatus(*code, *language);
  if (!description) {
    std::cerr << "zuvarnok: no description of status " << *code << " in the root's explanation files\n";
    return kExitNo;
  }
  std::cout << *description << '\n';
  return kExitSuccess;
}

}  // namespace zucli
