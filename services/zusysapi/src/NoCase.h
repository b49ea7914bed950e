// SPDX-License-Identifier: MIT
// ASCII case folding for expert names, keys and path components.
#pragma once

#include <string>
#include <string_view>

namespace zusys {

bool equalsNoCase(std::string_view a, std::string_view b);
// Case-insensitive order; byte order breaks ties, so listings are stable.
bool lessNoCase(std::string_view a, std::string_view b);
bool endsWithNoCase(std::string_view text, std::string_view suffix);
std::string lowerCase(std::string_view text);

}  // namespace zusys
