// SPDX-License-Identifier: MIT
#pragma once
// Every lock the exported calls take, taken again from another thread.
#include <string>

#include "Scenario.h"

namespace reliability {

// Opens an installed session on the scenario's good installation, asks its
// currency, closes it and closes handle 0, all on a thread of its own. A
// lock left held (the session table, the error store, the framework's, the
// device cache's, a service's) makes that thread hang, which ends the
// process with a message naming `after`. Empty when all is well.
std::string probeLocks(Scenario& scenario, const std::string& after);

}  // namespace reliability
