// SPDX-License-Identifier: MIT
#pragma once
// A device identifier in its braced upper-case text form.
#include <string>

#include "zusysapi.h"

namespace zuvarnok {

std::string guidText(const ZuSysGuid& guid);
bool isNullGuid(const ZuSysGuid& guid);

}  // namespace zuvarnok
