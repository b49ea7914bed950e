// SPDX-License-Identifier: MIT
#pragma once
// The watching commands end cleanly on SIGINT or SIGTERM: the handler only
// records the request, the loop looks at it between two steps.
namespace zucli {

void stopOnSignals();
bool stopRequested();
// Sleeps up to `seconds`, waking early for a stop request.
void pauseUnlessStopped(double seconds);

}  // namespace zucli
