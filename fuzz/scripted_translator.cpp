// SPDX-License-Identifier: MIT
// Hostile error contexts through the scripted translator's request path:
// the dynamic description of any text, in any language, and the static one
// of any code. A request ends with a description or a failure in the
// status, a description is a JSON object, and nothing is left behind.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "zuerr/Status.h"
#include "zuxlator/JsonScanner.h"
#include "zuxlator/Session.h"
#include "zuxlatorlua/ScriptedXlator.h"
#include "zuxlatorlua/Settings.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

zuxlator::Xlator* translator() {
  static zuxlator::Xlator* const xlator = [] {
    zuerr::Status status;
    zuxlator::Xlator* made = zuxlatorlua::createScriptedXlator("mxlator_zuVarnok", zuxlatorlua::kSettingsJson, &status);
    check(made != nullptr && !status.isError());
    return made;
  }();
  return xlator;
}

void checkDescription(char* description, const zuerr::Status& status, bool json) {
  if (status.isError()) {
    check(status.context != nullptr);
  } else if (json && description != nullptr) {
    zuxlator::json::ValueInfo info;
    const char* end = zuxlator::json::scanValue(description, info);
    check(end != nullptr && info.type == zuxlator::json::kObject);
  }
  zuxlator::freeDescription(description);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The language and the code come first, the context after them.
  if (size < 5) return 0;
  const uint32_t language = data[0] % 8;
  int32_t code = 0;
  std::memcpy(&code, data + 1, 4);
  const std::string context(reinterpret_cast<const char*>(data) + 5, size - 5);
  zuxlator::Xlator* xlator = translator();

  zuerr::Status dynamicStatus;
  checkDescription(xlator->getDynamicDesc(xlator, context.c_str(), language, "json1", &zuxlator::standardAllocator,
                                          nullptr, &dynamicStatus),
                   dynamicStatus, true);
  zuerr::Status staticStatus;
  checkDescription(
      xlator->getStaticDesc(xlator, code, language, &zuxlator::standardAllocator, nullptr, &staticStatus),
      staticStatus, false);
  return 0;
}
