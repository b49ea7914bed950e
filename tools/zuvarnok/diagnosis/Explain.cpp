#include "diagnosis/Explain.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <stdexcept>

#include "ExitStatus.h"
#include "platform/BasicString.h"
#include "zuerr/Failure.h"
#include "zuvarnok/zuvarnok.hpp"
#include "zuxlator/TranslateStatus.h"

namespace zucli {

namespace {

// What the scripted translator answers for a code nothing describes.
constexpr const char* kNotFound = "Error description not found";
constexpr unsigned kStaticOnly = 1;

const char* const kLanguages[] = {"english", "french", "german", "japanese", "korean", "chinese"};

}  // namespace

std::optional<int32_t> parseStatusCode(const std::string& text) {
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  errno = 0;
  const long long value = std::strtoll(text.c_str(), &end, 0);
  if (errno == 0 && end != nullptr && *end == '\0') {
    if (value >= INT32_MIN && value <= INT32_MAX) return static_cast<int32_t>(value);
    // Result codes of the service are often written unsigned (0x80004005).
    if (value > INT32_MAX && value <= UINT32_MAX) return static_cast<int32_t>(static_cast<uint32_t>(value));
    return std::nullopt;
  }
  static const int32_t kNamed[] = {
      ZUVARNOK_ERROR_INVALID_SESSION, ZUVARNOK_ERROR_NULL_HANDLE, ZUVARNOK_ERROR_INDEX_OUT_OF_RANGE,
      ZUVARNOK_ERROR_ATTRIBUTE_NOT_FOUND, ZUVARNOK_ERROR_DRIVER_VERSION_NOT_SET, ZUVARNOK_ERROR_NULL_OUTPUT,
      ZUVARNOK_ERROR_NULL_DRIVER, ZUVARNOK_ERROR_WRONG_ATTRIBUTE_TYPE, ZUVARNOK_ERROR_DEVICE_NOT_REGISTERED,
      ZUVARNOK_ERROR_DEVICE_NOT_FOUND, ZUVARNOK_ERROR_NO_REGISTRATION_FILES,
      ZUVARNOK_ERROR_REGISTRATION_FILE_UNREADABLE, ZUVARNOK_ERROR_MEMORY_FULL, ZUVARNOK_ERROR_SOFTWARE_FAULT,
      ZUVARNOK_ERROR_INVALID_PARAMETER, ZUVARNOK_ERROR_RESOURCE_NOT_FOUND, ZUVARNOK_ERROR_REGISTRATION_SYNTAX,
      ZUVARNOK_ERROR_REGISTRATION_INVALID_CHARACTER, ZUVARNOK_ERROR_DRIVER_VERSION_FILE_MISSING,
      ZUVARNOK_ERROR_TRADITIONAL_DAQ};
  for (const int32_t code : kNamed) {
    if (text == zuvarnok::statusName(code)) return code;
  }
  return std::nullopt;
}

std::optional<unsigned> parseLanguage(const std::string& text) {
  for (unsigned index = 0; index < std::size(kLanguages); ++index) {
    if (text == kLanguages[index] || text == std::to_string(index)) return index;
  }
  return std::nullopt;
}

std::optional<std::string> explainStatus(int32_t code, unsigned language) {
  // A status as the library raises it: its code and its translator.
  zuerr::Failure failure(code, "explain", {"zuvarnok", 0});
  zuhtl::BasicString text;
  zuerr::Status result;
  zuxlator::translateStatus(failure.status(), language, kStaticOnly, &text, result);
  const std::string description(text.view());
  if (result.isError() || description.empty() || description == kNotFound) return std::nullopt;
  return description;
}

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
