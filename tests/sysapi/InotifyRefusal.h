// SPDX-License-Identifier: MIT
#pragma once
// The program's own inotify_init1 and inotify_add_watch, in front of the
// C library's for the service the library loads: each fails while told to,
// as they do when the user's inotify instances or watches are used up.
#include <functional>

namespace zutest {

enum class InotifyRefusal { kNone, kInstance, kWatch };

// Set before the first session of the process: the service asks once.
void refuseInotify(InotifyRefusal refusal);

// Runs once, in the next inotify_init1 call before it makes the instance:
// a change made just before a watch starts.
void beforeNextInotifyInstance(std::function<void()> action);

}  // namespace zutest
