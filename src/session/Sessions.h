// SPDX-License-Identifier: MIT
#pragma once
// The process-wide session table and the error handler bound to it.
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

VarnokSessionManager& sessionManager();

}  // namespace zuvarnok
