// SPDX-License-Identifier: MIT
// The value forms of description files and service.ini.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "zusysapi.h"

namespace zusys {

// Decimal ("-7", "12") or hexadecimal ("0x7A11"); a hexadecimal int32 is
// the 32-bit pattern, so 0xFFFFFFFF reads as -1.
std::optional<int32_t> parseInt32(std::string_view text);
std::optional<uint32_t> parseUInt32(std::string_view text);

// The GUID whose fields, in big-endian order, are the 16 bytes (the
// layout of a UUID's bytes).
ZuSysGuid guidFromBytes(const uint8_t* bytes);

// "{8-4-4-4-12}" hexadecimal digits, the braces optional.
std::optional<ZuSysGuid> parseGuid(std::string_view text);

// A value beginning with "!" is a marker, never a plain value.
inline bool isMarker(std::string_view value) { return !value.empty() && value.front() == '!'; }

// "!fail CODE": CODE is a non-zero 32-bit result code, decimal or hexadecimal.
std::optional<ZuSysResult> parseFailMarker(std::string_view value);

// A value in double quotes stands for the text between them.
std::string_view unquote(std::string_view value);

}  // namespace zusys
