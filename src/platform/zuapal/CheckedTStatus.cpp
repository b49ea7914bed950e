// SPDX-License-Identifier: MIT
#include "platform/zuapal/CheckedTStatus.h"

#include "platform/zuapal/StatusBridge.h"
#include "zuerr/Exception.h"

namespace nZUVARNOK100::nZUAPAL000 {

// Raises the held error at scope end. Comparing against the count from construction lets a scope
// opened during unwinding still throw, while a newer exception suppresses it.
CheckedTStatus::~CheckedTStatus() noexcept(false) {
  if (!status_.isError() || std::uncaught_exceptions() > inFlight_) return;
  zuerr::Status failure;
  bridgeIntoStatus(status_, failure);
  throw zuerr::Exception(std::move(failure));
}

}  // namespace nZUVARNOK100::nZUAPAL000
