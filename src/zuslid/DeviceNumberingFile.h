// SPDX-License-Identifier: MIT
#pragma once
// The device numbering's block file of a place, looked at as it is: never
// made, locked or changed, for the lister's doctor.
#include <cstdint>
#include <optional>
#include <string>

namespace zuslid {

struct NumberingState {
  bool held = false;        // a process holds the block; one no process holds starts afresh
  uint32_t identities = 0;  // slots that hold an identity's number
};

// The block file at `path`; nullopt when there is none, or none that can be
// read whole. Read in a child process, since closing any descriptor of the
// file would drop the record locks this process holds on it.
std::optional<NumberingState> inspectNumberingFile(const std::string& path);

}  // namespace zuslid
