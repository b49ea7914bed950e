// SPDX-License-Identifier: MIT
// The last place the service could not list or read, so that a caller who
// got kZuSysPlaceUnreadable can learn which one and why.
#pragma once

#include <optional>

#include "platform/UnreadablePlace.h"

namespace zusys {

void rememberUnreadable(const zufile::UnreadablePlace& place);
std::optional<zufile::UnreadablePlace> lastUnreadable();

}  // namespace zusys
