// SPDX-License-Identifier: MIT
// Arbitrary registration text through the lexer and the parser: the lexer
// always makes progress, a success leaves consistent containers, a failure
// a known code and a well-formed context.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "zuerr/Codes.h"
#include "zuslid/MirLexer.h"
#include "zuslid/MirParser.h"
#include "zuxlator/JsonScanner.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

bool validName(const zuslid::NameTable& names, uint32_t index, bool absentAllowed) {
  return names.contains(index) || (absentAllowed && index == zuslid::kNoName);
}

void lexAll(const std::string& text) {
  zuerr::Status status;
  zuslid::MirLexer lexer;
  lexer.setText(text.c_str(), status);
  zuslid::MirToken token;
  // Every token but the end consumes a byte, so more would mean a stall.
  for (size_t i = 0; i <= text.size() + 1; ++i) {
    lexer.nextToken(token, status);
    if (status.isError()) return;
    check(std::strlen(token.text) <= zuslid::kMaxTokenText);
    if (token.type == zuslid::kTokenEnd) return;
  }
  check(false);
}

void checkSuccess(const zuerr::Status& status, const zuslid::Registrations& registrations,
                  const zuslid::NameTable& names, const std::vector<uint32_t>& experts, const bool flags[3]) {
  check(status.context == nullptr);
  bool seen[3] = {false, false, false};
  for (const auto& [number, records] : registrations) {
    check(!records.empty());
    for (const zuslid::RegistrationRecord& record : records) {
      check(!record.namesToMatch.empty());
      for (const uint32_t name : record.namesToMatch) check(validName(names, name, false));
      check(validName(names, record.productName, false));
      check(validName(names, record.specificDriver, true));
      check(validName(names, record.iviClass, true));
      check(validName(names, record.driverName, true));
      check(record.category < zuslid::kAnyCategory);
      seen[record.category] = true;
    }
  }
  // A section needs a product to parse, so a flag means a record.
  check(seen[zuslid::kSamplexDevices] == flags[0]);
  check(seen[zuslid::kTraditionalDAQDevices] == flags[1]);
  check(seen[zuslid::kSystemAPIDevices] == flags[2]);
  // Every parsed block implies five experts, each listed once.
  check(experts.empty() || experts.size() >= 5);
  for (size_t i = 0; i < experts.size(); ++i) {
    check(validName(names, experts[i], false));
    for (size_t j = 0; j < i; ++j) check(experts[i] != experts[j]);
  }
}

void checkFailure(const zuerr::Status& status) {
  check(status.code == zuerr::codes::kRegistrationSyntax ||
        status.code == zuerr::codes::kRegistrationInvalidCharacter ||
        status.code == zuerr::codes::kSoftwareFault);
  check(status.context != nullptr);
  zuxlator::json::ValueInfo info;
  const char* end = zuxlator::json::scanValue(status.context, info);
  check(end != nullptr && info.type == zuxlator::json::kObject && *end == '\0');
  check(zuxlator::json::findMember(status.context, "error_constant") != nullptr);
  const char* data = zuxlator::json::findMember(zuxlator::json::findMember(status.context, "translator_info"),
                                                "ordered_data");
  check(data != nullptr && *data == '[');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Like a file read into memory: a byte 0 ends the text.
  const std::string text(reinterpret_cast<const char*>(data), size);
  lexAll(text);

  zuslid::MirParser parser;
  zuslid::Registrations registrations;
  zuslid::NameTable names;
  std::vector<uint32_t> experts;
  bool flags[3] = {true, true, true};
  zuerr::Status status;
  parser.parse(text.c_str(), registrations, names, experts, flags[0], flags[1], flags[2], status);
  if (status.code == 0) {
    checkSuccess(status, registrations, names, experts, flags);
  } else {
    checkFailure(status);
  }
  return 0;
}
