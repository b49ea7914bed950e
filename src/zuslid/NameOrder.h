// SPDX-License-Identifier: MIT
#pragma once
// compareNoCase's order for names, without decoding where it is not needed.
#include <cstdint>
#include <string_view>

namespace zuslid {

// Exactly zuhtl::compareNoCase on [begin, end); on two ASCII texts, where
// folding only lowers A-Z and keeps the length, a plain byte loop.
int32_t compareNames(std::string_view a, std::string_view b);

}  // namespace zuslid
