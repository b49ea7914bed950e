// SPDX-License-Identifier: MIT
#pragma once
// Minimal walking over the compact JSON the context writer produces.
#include <cstddef>
#include <string_view>

namespace zuerr::json {

constexpr size_t npos = static_cast<size_t>(-1);

size_t skipSpace(std::string_view text, size_t at);
// Offset just past the value starting at `at`, or npos when malformed.
size_t skipValue(std::string_view text, size_t at);
// Offset just past the string starting at `at` (a quote), or npos.
size_t skipString(std::string_view text, size_t at);

}  // namespace zuerr::json
