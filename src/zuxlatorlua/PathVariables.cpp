// SPDX-License-Identifier: MIT
#include "zuxlatorlua/PathVariables.h"

#include <algorithm>

#include "platform/StandardPaths.h"
#include "zuerr/Codes.h"
#include "zuxlator/XlatorFailure.h"

namespace zuxlatorlua {

namespace {

// Resolves "$name" parts of Windows-style paths against a fixed table of directories. expandPath
// substitutes from left to right through lookupVariable, and recordInvalidPath reports a variable
// that no backslash ends.
struct Variable {
  std::string_view name;
  const char* value;
};

constexpr Variable kVariables[] = {
    {"_zuShared32Dir", zusysq::kZuShared32Dir},
    {"_zuSharedDir", zusysq::kZuSharedDir},
    {"_commonAppDataDir", zusysq::kCommonAppDataDir},
    {"_tempDir", zusysq::kTempDir},
};

void recordInvalidPath(const std::string& path, zuerr::Status& status) {
  zuxlator::XlatorFailure(zuerr::codes::kInvalidParameter, zuxlator::kInvalidParameterConstant,
                          "zuxlatormgr\\zuxlatormgr", 75)
      .text("zuxlatordll", "plugin dll path invalid")
      .text("dllPath", path)
      .recordInto(status);
}

}  // namespace

const char* lookupVariable(std::string_view name) {
  for (const Variable& variable : kVariables) {
    if (variable.name == name) return variable.value;
  }
  return "";
}

void expandPath(std::string& path, zuerr::Status& status) {
  // Must come first: the search for the end of a name below looks for backslashes alone.
  std::replace(path.begin(), path.end(), '/', '\\');
  // Every round removes one "$" and the values hold none, so this ends.
  for (size_t dollar = path.find('$'); dollar != std::string::npos; dollar = path.find('$')) {
    const size_t slash = path.find('\\', dollar);
    if (slash == std::string::npos) {
      // Recorded before the cut, so that the failure shows the path with its unfinished variable.
      recordInvalidPath(path, status);
      path.erase(dollar);
      continue;
    }
    // In "$_tempDir\x" the dollar is at 0 and the backslash at 9, giving the 8 characters
    // "_tempDir"; the backslash stays as separator.
    const std::string_view name(path.data() + dollar + 1, slash - dollar - 1);
    path.replace(dollar, slash - dollar, lookupVariable(name));
  }
}

}  // namespace zuxlatorlua
