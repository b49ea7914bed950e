// SPDX-License-Identifier: MIT
#include "zuslid/MirReport.h"

namespace zuslid {

// Records a lexer or parser failure in the status, together with the text that was met and, where
// there is one, the keyword that would have fitted.
void reportMirError(zuerr::Status& status, int32_t code, const char* errorConstant,
                    const zuerr::Location& where, uint32_t line, uint32_t column,
                    std::string_view badValue, const char* possibleKeywords) {
  if (!status.isError()) {
    zuerr::Failure(code, errorConstant, where)
        .usage("kUsageTypeLineNumber", line)
        .usage("kUsageTypePositionInLine", column)
        .recordInto(status);
  }
  zuerr::ContextWriter items = zuerr::translatorSection(status, zuerr::kTranslator);
  zuerr::addUsage(items, "kUsageTypeBadValue", badValue);
  // Null from require, as no fixed text stands for an identifier or number.
  if (possibleKeywords != nullptr) zuerr::addUsage(items, "kUsageTypePossibleKeywords", possibleKeywords);
}

}  // namespace zuslid
