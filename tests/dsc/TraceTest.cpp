// SPDX-License-Identifier: MIT
#include "platform/dsc/Trace.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using zu::dsc::formatTraceLine;
using zu::dsc::TraceRecord;

// Checks the layout of a trace line, its cut to a maximum length, and the level from which lines
// are written. A component takes 10 characters, a file name 32 and a line number 4; shorter values
// are padded on the left and longer ones lose their beginning. The first two tests call
// formatTraceLine directly, while the last goes through trace and captures standard error.
struct LineCase {
  const char* name;
  std::string component;
  std::string file;
  uint32_t line;
  std::string message;
  std::string expected;
};

TEST(TraceLine, LaysOutFieldsAndKeepsTheEnd) {
  // Cut to 32, the name loses its first 15 characters, "zuVarnok/source", and begins with "/atat".
  const std::string longFile = "zuVarnok/source/atat/session/deeper/Session.cpp";  // 47 characters
  const LineCase cases[] = {
      {"short fields padded on the left", "zuVarnok", "a.cpp", 7, "hello",
       "[  zuVarnok|                           a.cpp|0007] hello\n"},
      {"long file keeps its last 32 characters, line 59", "zuVarnok", longFile, 59, "m",
       "[  zuVarnok|" + longFile.substr(longFile.size() - 32) + "|0059] m\n"},
      {"five-digit line keeps its last four digits", "zuVarnok", "f", 12345, "x",
       "[  zuVarnok|                               f|2345] x\n"},
      {"long component keeps its last ten characters", "abcdefghijkl", "f", 1, "",
       "[cdefghijkl|                               f|0001] \n"},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(formatTraceLine(c.component, TraceRecord{c.file.c_str(), c.line}, c.message),
              c.expected);
  }
}

TEST(TraceLine, CutMessageLeavesRoomForEndText) {
  // The prefix takes 51 characters and the end text 6, so of the 400 characters 198 fit into the
  // 255 of a line.
  const std::string message(400, 'm');
  const std::string line = formatTraceLine("zuVarnok", TraceRecord{"f.cpp", 1, "<END>\n"}, message);
  EXPECT_EQ(line.size(), 255u);
  EXPECT_EQ(line.substr(line.size() - 6), "<END>\n");
  // The character before the end text is still message, so the cut leaves neither a gap nor a
  // terminator between them.
  EXPECT_EQ(line[line.size() - 7], 'm');
}

TEST(Trace, WritesToStandardErrorOnlyFromThreshold) {
  testing::internal::CaptureStderr();
  // 0x0FFF is one below the threshold of 0x1000, which itself is written, as the third call shows.
  zu::dsc::trace(0x0FFF, "atat\\session\\Session", 42, "dropped");
  zu::dsc::trace(0x4000, TraceRecord{"atat\\session\\Session", 42}, "count %d of %s", 3, "x");
  zu::dsc::trace(0x1000, "f", 1, "at the threshold");
  const std::string written = testing::internal::GetCapturedStderr();
  EXPECT_EQ(written, "[  zuVarnok|            atat\\session\\Session|0042] count 3 of x\n"
                     "[  zuVarnok|                               f|0001] at the threshold\n");
}

}  // namespace
