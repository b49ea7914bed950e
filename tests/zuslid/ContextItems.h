// SPDX-License-Identifier: MIT
#pragma once
// Expected context texts of registration failures, location left out.
#include <cstdint>
#include <string>

namespace zutest {

inline std::string usage(const char* key, uint32_t value) {
  return std::string(R"({"type":"usage","usage":")") + key + R"(","value":)" + std::to_string(value) +
         R"(,"value_type":"uint32_t"})";
}

inline std::string usage(const char* key, const char* value) {
  return std::string(R"({"type":"usage","usage":")") + key + R"(","value":")" + value +
         R"(","value_type":"string"})";
}

inline std::string badValue(const char* value) { return usage("kUsageTypeBadValue", value); }

inline std::string comment(const std::string& text) {
  return R"({"type":"comment","comment":")" + text + R"("})";
}

// A bad value with the keywords that were possible there.
inline std::string pair(const char* value, const char* possible) {
  return badValue(value) + "," + usage("kUsageTypePossibleKeywords", possible);
}

// Gives two items, line before column; the order matters because whole texts are compared.
inline std::string at(uint32_t line, uint32_t column) {
  return usage("kUsageTypeLineNumber", line) + "," + usage("kUsageTypePositionInLine", column);
}

// An empty list is allowed and gives "ordered_data":[].
inline std::string mirContext(const char* errorConstant, const std::string& ordered) {
  return std::string(R"({"error_constant":")") + errorConstant +
         R"(","translator":"mxlator_zuVarnok","translator_info":{"is_debug":"0","version":1,"ordered_data":[)" +
         ordered + "]}}";
}

inline std::string syntaxContext(const std::string& ordered) {
  return mirContext("zumxl::kErrorKeywordExpectedInScript", ordered);
}

inline std::string invalidCharacterContext(const std::string& ordered) {
  return mirContext("zumxl::kErrorScriptHasInvalidCharacter", ordered);
}

}  // namespace zutest
