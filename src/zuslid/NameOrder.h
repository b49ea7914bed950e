// SPDX-License-Identifier: MIT
#pragma once
// compareNoCase's order for names given as views.
#include <cstdint>
#include <string_view>

namespace zuslid {

// Exactly zuhtl::compareNoCase on [begin, end).
int32_t compareNames(std::string_view a, std::string_view b);

}  // namespace zuslid
