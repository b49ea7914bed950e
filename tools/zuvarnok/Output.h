// SPDX-License-Identifier: MIT
#pragma once
// What the commands print: aligned tables for people, JSON for programs,
// and the check that standard output really took it.
#include <nlohmann/json.hpp>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace zucli {

using Row = std::vector<std::string>;

// Columns separated by two spaces, each as wide as its widest cell; the
// last column is not padded. headers empty: rows only.
void printTable(const Row& headers, const std::vector<Row>& rows);

// One JSON document; text that is not UTF-8 is written with U+FFFD in place
// of each bad byte, so the output always parses.
void printJson(const nlohmann::ordered_json& document, bool pretty = true);

// Sends std::cout straight to file descriptor 1 through a buffer that
// keeps the errno of the first failed write, so that a write error is told
// by its real cause (ENOSPC, EPIPE), however long ago it happened.
void keepWriteErrors();

// Flushes standard output; false (with errno set to the first failed
// write's cause) when a write failed, as it does on a full disk or /dev/full.
bool flushOutput();

// The text with every byte that is not part of valid UTF-8 replaced by
// U+FFFD (as the JSON output writes it).
std::string validUtf8(std::string_view text);

// A table cell on one line: control characters become spaces.
std::string oneLine(std::string text);

}  // namespace zucli
