// SPDX-License-Identifier: MIT
#include "session/Sessions.h"

namespace zuvarnok {

VarnokSessionManager& sessionManager() {
  static VarnokSessionManager manager;
  return manager;
}

}  // namespace zuvarnok
