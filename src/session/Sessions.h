// SPDX-License-Identifier: MIT
#pragma once
// The session table and the error handler bound to it. The process has
// one table, the runtime's (runtime/Runtime.h).
#include <cstdint>

#include "atat/ErrorHandler.h"
#include "atat/SessionManager.h"
#include "session/VarnokSession.h"
#include "zuerr/Codes.h"

namespace zuvarnok {

struct VarnokSessionErrorCodes {
  static constexpr int32_t kInvalidSessionHandle = zuerr::codes::kInvalidSession;
};

using VarnokSessionManager = atat::SessionManager<unsigned long, VarnokSession>;
using VarnokErrorHandler = atat::ErrorHandler<VarnokSessionManager, VarnokSessionErrorCodes>;
using VarnokSessionRef = VarnokSessionManager::Reference;

// The process's table.
VarnokSessionManager& sessionManager();

}  // namespace zuvarnok
