// SPDX-License-Identifier: MIT
#pragma once
// The path variables of the scripted translator ($_zuShared32Dir...) and
// the expansion of settings paths that use them.
#include <string>
#include <string_view>

#include "zuerr/Status.h"

namespace zuxlatorlua {

// The value of a variable (names compared case-sensitively), or "" for an
// unknown name.
const char* lookupVariable(std::string_view name);

// Turns '/' into '\' and replaces each "$name" up to the next '\' by its
// value. A "$" with no '\' after it records -52005 "plugin dll path
// invalid" and cuts the path there.
void expandPath(std::string& path, zuerr::Status& status);

}  // namespace zuxlatorlua
