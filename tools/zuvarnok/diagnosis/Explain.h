// SPDX-License-Identifier: MIT
#pragma once
// explain CODE: the library's description of a status code, as its
// translator gives it (its own table first, then the root's explanation
// files, in the language asked for with English as the fallback).
#include <cstdint>
#include <optional>
#include <string>

namespace zucli {

// "-250211", "0x80004005" or a status name ("DEVICE_NOT_FOUND"); empty when
// it is none of these.
std::optional<int32_t> parseStatusCode(const std::string& text);
// "english", "french", ... or 0 to 5; empty for another.
std::optional<unsigned> parseLanguage(const std::string& text);

// The description in UTF-8, empty when the library has none for the code.
std::optional<std::string> explainStatus(int32_t code, unsigned language);

int explainCommand(const std::string& code, const std::string& language);

// explain --list: every status name with its code, one "NAME CODE" a line
// (for scripts and the bash completion).
int listStatusNames();

}  // namespace zucli
