// SPDX-License-Identifier: MIT
#pragma once
// Products whose model name the library fixes, whatever the system
// configuration service reports for them.
#include <cstdint>
#include <string>

namespace zuvarnok {

std::string modelNameOverride(uint32_t productNumber, const std::string& reported);

}  // namespace zuvarnok
