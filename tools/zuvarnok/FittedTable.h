// SPDX-License-Identifier: MIT
#pragma once
// A device table that fits the terminal, as lsblk's does: on a terminal (or
// with --width) long texts are cut with "…" and, when even that is not
// enough, the columns chosen by default that matter least are left out;
// piped, nothing is cut.
#include <optional>
#include <string>
#include <vector>

#include "Output.h"

namespace zucli {

struct TableColumn {
  std::string header;
  bool shrinks = false;    // text that may be cut
  bool droppable = false;  // chosen by default, so it may be left out
  int keep = 0;            // the higher, the longer it is kept
};

// The width to fit: --width when given, else the terminal's when standard
// output is one, else none.
std::optional<size_t> outputWidth(std::optional<size_t> given);

// Prints the table (headers empty: rows only); returns the headers of the
// columns left out.
std::vector<std::string> printFittedTable(const std::vector<TableColumn>& columns, bool headings,
                                          const std::vector<Row>& rows, std::optional<size_t> width);

// Characters a cell takes on the screen (UTF-8 code points).
size_t displayWidth(const std::string& text);

}  // namespace zucli
