// SPDX-License-Identifier: MIT
// Arbitrary bytes as a status explanations file: the parser ends, a
// description is only found without an error, and a failure carries one of
// the parser's messages.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "zuerr/Codes.h"
#include "zuxlator/ExplanationFile.h"
#include "zuxlator/JsonScanner.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The code to look for comes first, the file's bytes after it.
  if (size < 4) return 0;
  int32_t code = 0;
  std::memcpy(&code, data, 4);
  std::string bytes(reinterpret_cast<const char*>(data) + 4, size - 4);
  if (bytes.empty()) bytes.push_back('\n');

  std::FILE* file = ::fmemopen(bytes.data(), bytes.size(), "rb");
  if (file == nullptr) return 0;
  std::string description;
  zuerr::Status status;
  zuxlator::parseStream(file, code, description, status);
  std::fclose(file);

  if (status.code == 0) {
    check(status.context == nullptr);
    check(description.size() <= bytes.size());
    // Trailing line breaks go, unless there is nothing else.
    if (description.find_first_not_of("\r\n") != std::string::npos) {
      check(description.back() != '\n' && description.back() != '\r');
    }
    return 0;
  }
  check(status.code == zuerr::codes::kResourceNotFound);
  const char* debug = zuxlator::json::findMember(status.context, "zuxlator_debug");
  check(debug != nullptr);
  size_t length = 0;
  const char* message = zuxlator::json::getString(zuxlator::json::findMember(debug, "debug"), nullptr, &length, nullptr);
  check(message != nullptr);
  const std::string text(message, length);
  check(text == "Could not successfully read the status data!" ||
        text == "Bad explanation file. Could not find the end of the status code definition !" ||
        text == "Bad explanation file. Unidentified section heading !");
  return 0;
}
