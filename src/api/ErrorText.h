// SPDX-License-Identifier: MIT
#pragma once
// Failure descriptions for the callers: the stored first failure, and the
// _Wirebench flavour's own failure written at once into its error buffer.
#include <string>

#include "zuVarnok.h"
#include "zuerr/Status.h"

namespace zuvarnok::api {

// Static, dynamic and nested descriptions, in English's code page.
inline constexpr unsigned kExtendedInfoFlags = 0x4000000B;
// The same with the debug items.
inline constexpr unsigned kWirebenchFlags = 0x4000000F;

// The text of status; failures of the translation itself are dropped.
void describe(const zuerr::Status& status, unsigned flags, std::string& text);

// At most size - 1 characters and a terminator, the rest zero-filled; a
// null buffer or a size of 0 or less is left alone.
void describeInto(const zuerr::Status& status, ViInt32 size, ViChar* buffer);

}  // namespace zuvarnok::api
