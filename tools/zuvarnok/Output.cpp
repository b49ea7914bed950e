// SPDX-License-Identifier: MIT
#include "Output.h"

#include <algorithm>
#include <cerrno>
#include <unistd.h>

#include <iostream>
#include <streambuf>

namespace zucli {

void printTable(const Row& headers, const std::vector<Row>& rows) {
  // Without headers the first row sets the number of columns; with neither, there are none and
  // nothing is printed.
  std::vector<size_t> widths(headers.empty() ? (rows.empty() ? 0 : rows.front().size()) : headers.size(), 0);
  const auto measure = [&](const Row& row) {
    for (size_t column = 0; column < row.size() && column < widths.size(); ++column) {
      widths[column] = std::max(widths[column], row[column].size());
    }
  };
  if (!headers.empty()) measure(headers);
  for (const Row& row : rows) measure(row);
  const auto print = [&](const Row& row) {
    std::string line;
    for (size_t column = 0; column < row.size(); ++column) {
      line += row[column];
      // Pads up to the column width plus two spaces, except after the last cell.
      if (column + 1 < row.size()) line.append(widths[column] - row[column].size() + 2, ' ');
    }
    std::cout << line << '\n';
  };
  if (!headers.empty()) print(headers);
  for (const Row& row : rows) print(row);
}

void printJson(const nlohmann::ordered_json& document, bool pretty) {
  // An indent of -1 puts the document on one line. The replace handler writes U+FFFD for invalid
  // UTF-8, where the default handler would throw.
  std::cout << document.dump(pretty ? 2 : -1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
}

namespace {

// Stands in for the buffer of std::cout and writes straight to descriptor 1, so that the errno of
// a failed write is kept. Text gathers in buffer_ until it is full or the stream is flushed.
class DescriptorBuffer : public std::streambuf {
 public:
  DescriptorBuffer() : original_(std::cout.rdbuf(this)) { setp(buffer_, buffer_ + sizeof buffer_); }
  // Destroyed before the standard streams: hand std::cout back.
  ~DescriptorBuffer() override {
    drain();
    std::cout.rdbuf(original_);
  }
  int firstError() const { return firstError_; }

 protected:
  int_type overflow(int_type c) override {
    // Once drained, the buffer is empty and has room for c. Returning eof on failure makes
    // std::cout go bad.
    if (!drain()) return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      *pptr() = traits_type::to_char_type(c);
      pbump(1);
    }
    return traits_type::not_eof(c);
  }
  int sync() override { return drain() ? 0 : -1; }

 private:
  bool drain() {
    const char* at = pbase();
    while (at < pptr()) {
      // write may take only part of the data, so the loop goes on from where it stopped. An
      // interrupted call is simply repeated.
      const ssize_t written = ::write(1, at, static_cast<size_t>(pptr() - at));
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) {
        // Only the first error is kept. A write of zero bytes sets no errno, so EIO stands for it.
        if (firstError_ == 0) firstError_ = written < 0 ? errno : EIO;
        break;
      }
      at += written;
    }
    // What could not be written is dropped; the error is kept.
    setp(buffer_, buffer_ + sizeof buffer_);
    // Stays false after the first error, even when a later write succeeds.
    return firstError_ == 0;
  }

  std::streambuf* original_;
  char buffer_[1 << 16];
  int firstError_ = 0;
};

// Null until keepWriteErrors runs; flushOutput then relies on the streams' own state.
DescriptorBuffer* descriptorBuffer = nullptr;

}  // namespace

void keepWriteErrors() {
  // Sends out what stdio still holds before std::cout begins to bypass it, which keeps the output
  // in order.
  std::fflush(stdout);
  // Being static, it is installed once, however often this is called.
  static DescriptorBuffer buffer;
  descriptorBuffer = &buffer;
}

bool flushOutput() {
  std::cout.flush();
  // Clears what earlier calls left, so that on failure errno tells of this flush or of the kept
  // error.
  errno = 0;
  bool written = std::fflush(stdout) == 0 && !std::ferror(stdout);
  if (descriptorBuffer != nullptr && descriptorBuffer->firstError() != 0) {
    errno = descriptorBuffer->firstError();
    written = false;
  }
  if (!std::cout.good()) written = false;
  if (!written && errno == 0) errno = EIO;
  return written;
}

std::string validUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t at = 0;
  while (at < text.size()) {
    const auto byte = static_cast<unsigned char>(text[at]);
    // The lead byte gives the length of the sequence; 0 marks a byte that cannot begin one.
    size_t length = byte < 0x80 ? 1 : (byte >> 5) == 0x6 ? 2 : (byte >> 4) == 0xE ? 3 : (byte >> 3) == 0x1E ? 4 : 0;
    bool valid = length > 0 && at + length <= text.size();
    uint32_t point = length == 1 ? byte : length == 2 ? byte & 0x1F : length == 3 ? byte & 0x0F : byte & 0x07;
    for (size_t i = 1; valid && i < length; ++i) {
      const auto next = static_cast<unsigned char>(text[at + i]);
      valid = (next & 0xC0) == 0x80;
      // Each further byte adds six bits: E2 82 AC goes from 2 to 0x82 to 0x20AC.
      point = (point << 6) | (next & 0x3F);
    }
    // Shortest form only, no surrogates, nothing past U+10FFFF.
    static constexpr uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    // The bytes C0 80 decode to 0, below the 0x80 that two bytes must reach, and are refused.
    valid = valid && point >= kLeast[length] && point <= 0x10FFFF && (point < 0xD800 || point > 0xDFFF);
    if (valid) {
      out.append(text.substr(at, length));
      at += length;
    } else {
      out += "\xEF\xBF\xBD";
      // Skips one byte only, so a valid character right after a broken one is still found.
      ++at;
    }
  }
  return out;
}

std::string oneLine(std::string text) {
  for (char& c : text) {
    // The cast keeps bytes from 0x80 up, and with them UTF-8 text, out of the comparison where
    // char is signed.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  }
  return text;
}

}  // namespace zucli
