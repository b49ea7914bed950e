// SPDX-License-Identifier: MIT
#pragma once
// The debug trace: one formatted line per message, written to standard
// error. Lines below kTraceThreshold are dropped.
#include <cstdint>
#include <string>
#include <string_view>

namespace zu::dsc {

inline constexpr uint32_t kTraceThreshold = 0x1000;
inline constexpr const char* kTraceComponent = "zuVarnok";

// Filled by the caller for each message.
struct TraceRecord {
  const char* file;
  uint32_t line;
  const char* endText = "\n";
};

// "[<component:10>|<file:32>|<line:4>] <message><end text>", at most 255
// characters; the end text survives when the message is cut.
std::string formatTraceLine(std::string_view component, const TraceRecord& record,
                            std::string_view message);

void trace(uint32_t level, const TraceRecord& record, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// The common case: a plain message ended by a line feed.
void trace(uint32_t level, const char* file, uint32_t line, const char* message);

}  // namespace zu::dsc
