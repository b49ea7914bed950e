// SPDX-License-Identifier: MIT
#include "platform/dsc/Trace.h"

#include <unistd.h>

#include <cstdarg>
#include <cstdio>

namespace zu::dsc {

namespace {

// Builds a trace line from a fixed-width prefix, the message and an end text, and writes it to
// standard error. Both trace overloads end in formatTraceLine, which needs no shared state, so
// threads meet only at the write.
constexpr size_t kLineCapacity = 255;

// Right-aligned in `width` columns; a longer text keeps its last characters.
void appendRightAligned(std::string& out, std::string_view text, size_t width) {
  if (text.size() >= width) {
    out.append(text.substr(text.size() - width));
  } else {
    out.append(width - text.size(), ' ');
    out.append(text);
  }
}

std::string prefix(std::string_view component, const TraceRecord& record) {
  std::string out = "[";
  appendRightAligned(out, component, 10);
  out.push_back('|');
  appendRightAligned(out, record.file != nullptr ? record.file : "", 32);
  char digits[8];
  std::snprintf(digits, sizeof digits, "|%04u] ", record.line % 10000);
  out.append(digits);
  return out;
}

std::string finish(std::string line, const TraceRecord& record, std::string_view message) {
  std::string_view end = record.endText != nullptr ? record.endText : "";
  // The prefix is 51 characters whatever its input (1 + 10 + 1 + 32 + 7), so the subtraction
  // cannot wrap and 204 remain. With "\n" as end text, a message keeps at most 203.
  const size_t room = kLineCapacity - line.size();
  if (end.size() > room) end = end.substr(0, room);
  line.append(message.substr(0, room - end.size()));
  line.append(end);
  return line;
}

void emit(const std::string& line) {
  // One write per line, so lines of concurrent threads do not interleave.
  const ssize_t ignored = ::write(STDERR_FILENO, line.data(), line.size());
  (void)ignored;
}

}  // namespace

std::string formatTraceLine(std::string_view component, const TraceRecord& record,
                            std::string_view message) {
  return finish(prefix(component, record), record, message);
}

void trace(uint32_t level, const TraceRecord& record, const char* format, ...) {
  if (level < kTraceThreshold) return;
  char message[kLineCapacity + 1];
  va_list arguments;
  va_start(arguments, format);
  const int written = std::vsnprintf(message, sizeof message, format, arguments);
  va_end(arguments);
  // After a formatting failure the buffer's content is not dependable, so the line goes out with
  // an empty message.
  if (written < 0) message[0] = '\0';
  emit(formatTraceLine(kTraceComponent, record, message));
}

void trace(uint32_t level, const char* file, uint32_t line, const char* message) {
  // Passed as an argument, not as the format, so percent signs in the message stay literal.
  trace(level, TraceRecord{file, line}, "%s", message != nullptr ? message : "");
}

}  // namespace zu::dsc
