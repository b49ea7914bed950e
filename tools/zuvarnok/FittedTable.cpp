// SPDX-License-Identifier: MIT
#include "FittedTable.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <numeric>

namespace zucli {

namespace {

constexpr size_t kGap = 2;
constexpr size_t kShortest = 8;  // a cut text keeps at least this much
// Three bytes in UTF-8, but displayWidth counts them as one character.
constexpr const char* kEllipsis = "\xE2\x80\xA6";

// The first `width` characters, the last of them "…".
std::string cut(const std::string& text, size_t width) {
  // Returned whole when it fits. Otherwise one place is kept for the ellipsis: at width 8,
  // "Multimeter" becomes "Multime" and the ellipsis.
  if (displayWidth(text) <= width) return text;
  std::string kept;
  size_t characters = 0;
  for (size_t at = 0; at < text.size() && characters + 1 < width; ++at) {
    kept += text[at];
    // A byte of the form 10xxxxxx continues a UTF-8 character. Counting only when the next byte
    // does not continue this one keeps a character from being split.
    const bool continues = at + 1 < text.size() && (static_cast<unsigned char>(text[at + 1]) & 0xC0) == 0x80;
    if (!continues) ++characters;
  }
  return kept + kEllipsis;
}

// Gaps stand only between shown columns: widths 10, 8 and 5 take 23 + 2 * 2 = 27.
size_t total(const std::vector<size_t>& widths, const std::vector<bool>& shown) {
  size_t sum = 0, count = 0;
  for (size_t i = 0; i < widths.size(); ++i) {
    if (!shown[i]) continue;
    sum += widths[i];
    ++count;
  }
  return sum + (count > 1 ? (count - 1) * kGap : 0);
}

}  // namespace

size_t displayWidth(const std::string& text) {
  size_t width = 0;
  for (const char c : text) width += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return width;
}

std::optional<size_t> outputWidth(std::optional<size_t> given) {
  if (given) return given;
  if (::isatty(STDOUT_FILENO) == 0) return std::nullopt;
  winsize size{};
  // Some terminals report zero columns, so COLUMNS and then 80 stand in for a missing size.
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  if (const char* columns = std::getenv("COLUMNS")) {
    const long value = std::atol(columns);
    if (value > 0) return static_cast<size_t>(value);
  }
  return 80;
}

std::vector<std::string> printFittedTable(const std::vector<TableColumn>& columns, bool headings,
                                          const std::vector<Row>& rows, std::optional<size_t> width) {
  // Each row needs at least as many cells as there are columns, since cells are indexed without a
  // check.
  const size_t count = columns.size();
  std::vector<size_t> natural(count, 0), least(count, 0);
  for (size_t i = 0; i < count; ++i) {
    if (headings) natural[i] = displayWidth(columns[i].header);
    for (const Row& row : rows) natural[i] = std::max(natural[i], displayWidth(row[i]));
    const size_t header = headings ? displayWidth(columns[i].header) : 1;
    // A shrinking column may go down to its heading or kShortest, whichever is larger, but never
    // above its natural width: natural 20 with a heading of 5 gives 8, natural 6 stays 6. Headings
    // are therefore never cut.
    least[i] = columns[i].shrinks ? std::min(natural[i], std::max(header, kShortest)) : natural[i];
  }
  std::vector<bool> shown(count, true);
  std::vector<std::string> dropped;
  std::vector<size_t> widths = natural;
  if (width) {
    // Leave out what matters least until the rest fits, cut as far as it may be.
    while (total(least, shown) > *width) {
      size_t victim = count;
      for (size_t i = 0; i < count; ++i) {
        // The strict comparison makes the leftmost column go first among equal keep values.
        if (shown[i] && columns[i].droppable && (victim == count || columns[i].keep < columns[victim].keep)) victim = i;
      }
      // Nothing more may be left out, so the table may end up wider than asked.
      if (victim == count) break;
      shown[victim] = false;
      dropped.push_back(columns[victim].header);
    }
    // Then cut the widest texts, a character at a time.
    while (total(widths, shown) > *width) {
      size_t widest = count;
      for (size_t i = 0; i < count; ++i) {
        // Taking from the widest evens the columns out. Widths 20 and 12 in a space of 24 first
        // become 12 and 12, then 11 and 11, which with the gap makes 24.
        if (shown[i] && widths[i] > least[i] && (widest == count || widths[i] > widths[widest])) widest = i;
      }
      if (widest == count) break;
      --widths[widest];
    }
  }
  size_t last = count;
  for (size_t i = 0; i < count; ++i) {
    if (shown[i]) last = i;
  }
  std::string line;  // one buffer for every line
  const auto print = [&](const std::vector<std::string>& cells) {
    line.clear();
    for (size_t i = 0; i < count; ++i) {
      if (!shown[i]) continue;
      size_t cellWidth = displayWidth(cells[i]);
      if (cellWidth <= widths[i]) {
        line += cells[i];
      } else {
        const std::string cell = cut(cells[i], widths[i]);
        line += cell;
        // Measured again after the cut, because the padding below subtracts it from the column
        // width and an unsigned difference must not go below zero.
        cellWidth = displayWidth(cell);
      }
      // The last shown column gets no padding, so lines do not end in spaces added here.
      if (i != last) line.append(widths[i] - cellWidth + kGap, ' ');
    }
    line += '\n';
    std::cout.write(line.data(), static_cast<std::streamsize>(line.size()));
  };
  if (headings) {
    std::vector<std::string> headers;
    for (const TableColumn& column : columns) headers.push_back(column.header);
    print(headers);
  }
  for (const Row& row : rows) print(row);
  return dropped;
}

}  // namespace zucli
