// SPDX-License-Identifier: MIT
#pragma once
// The report shape shared by the registration lexer and parser: line and
// column only when the status takes the code, then the items that are
// appended even to an earlier error.
#include <cstdint>
#include <string_view>

#include "zuerr/Failure.h"

namespace zuslid {

void reportMirError(zuerr::Status& status, int32_t code, const char* errorConstant,
                    const zuerr::Location& where, uint32_t line, uint32_t column,
                    std::string_view badValue, const char* possibleKeywords);

}  // namespace zuslid
