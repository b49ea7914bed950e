// SPDX-License-Identifier: MIT
// One-line diagnostics of the service on standard error.
#pragma once

#include <string_view>

namespace zusys {

// Writes "zusysapi: <message>" and a line break in one piece, so lines of
// several threads never interleave.
void traceLine(std::string_view message);

}  // namespace zusys
