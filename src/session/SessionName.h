// SPDX-License-Identifier: MIT
#pragma once
// The names of sessions: version-4 UUIDs in their 36-character text form,
// different for every session of a process and unguessable from those seen
// before. A process asks the system for a random key once (once more in a
// forked child, so that parent and child never name alike) and names its
// sessions by a keyed hash (SipHash-2-4) of a counter.
#include <string>

namespace zuvarnok {

std::string freshSessionName();

}  // namespace zuvarnok
