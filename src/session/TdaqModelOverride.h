// SPDX-License-Identifier: MIT
#pragma once
// Boards whose listed model is fixed by product type, whatever text the
// configuration query library reports for them.
#include <cstdint>
#include <string>
#include <string_view>

namespace zuvarnok {

std::string tdaqModelOverride(uint32_t productType, std::string_view reported);

}  // namespace zuvarnok
