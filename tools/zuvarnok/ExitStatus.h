// SPDX-License-Identifier: MIT
#pragma once
// The lister's exit statuses, one meaning each (documented in --help and the
// man page). 1 is a command's "no" answer, as with diff and grep.
namespace zucli {

inline constexpr int kExitSuccess = 0;
// current: the configuration changed; doctor: it found a problem;
// explain: the code has no description.
inline constexpr int kExitNo = 1;
inline constexpr int kExitUsage = 2;     // the command line is wrong
inline constexpr int kExitLibrary = 3;   // a zuVarnok call failed
inline constexpr int kExitOutput = 4;    // the output could not be written

}  // namespace zucli
