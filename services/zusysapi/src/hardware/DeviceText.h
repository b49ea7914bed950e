// SPDX-License-Identifier: MIT
// Texts the hardware gives (serial numbers, product strings, database
// names) made fit for names and properties.
#pragma once

#include <string>
#include <string_view>

namespace zusys {

// Valid UTF-8 kept as it is; each invalid sequence (the longest start of a
// sequence that cannot go on, or a single stray byte, as Unicode's
// "maximal subpart" rule and Python's errors="replace" cut them) becomes
// one '?'. So "Caf\xC3\xA9" stays "Café" and "S\xFF" becomes "S?".
std::string cleanDeviceText(std::string_view text);

// Natural order: runs of digits compare by their value, so the USB port
// "1-2" comes before "1-10" and "1-1.2" before "1-1.10".
bool naturalLess(std::string_view a, std::string_view b);

}  // namespace zusys
